// Stand-in for "ProtocolServer.exe": the Sahara handshake that loads the Firehose
// programmer into a module in download mode, or the Sahara reset (-k).
#include "tools/loaders/FileAccess.h"
#include "tools/loaders/LoaderArgs.h"
#include "tools/loaders/LoaderOutput.h"
#include "tools/loaders/ModuleLink.h"
#include "tools/loaders/LoaderWire.h"

int main(int argc, char** argv) {
  const loaders::LoaderOutput out("ProtocolServer");
  loaders::ProtocolServerArgs args;
  std::string error;
  if (!loaders::ParseProtocolServerArgs(std::vector<std::string>(argv + 1, argv + argc), &args, &error))
    return out.Fail(error);

  std::string image;
  std::string name;
  // The programmer is read before the port is opened, so a bad path fails without touching the
  // module.
  if (!args.reset) {
    auto data = loaders::ReadWholeFile(args.programmer);
    if (!data) return out.Fail("cannot read programmer " + args.programmer);
    image = std::move(*data);
    auto token = loaderwire::ToToken(loaders::BaseNameOf(args.programmer));
    // The base name is sent as a token. A name with blanks falls back to "programmer", and an
    // empty one becomes "-".
    name = token ? *token : "programmer";
  }

  // Both COM names and paths are accepted; ResolvePortPath maps either to a device node under
  // DeviceRoot.
  const std::string port = loaders::ResolvePortPath(args.port, loaders::DeviceRoot(), &loaders::FileExists);
  loaders::ModuleLink link;
  if (!link.Open(port, &error)) return out.Fail(error);
  out.Line("connected on " + loaders::BaseNameOf(port));

  // A reset sends only SAHARA-RESET, with no payload, and exits with 0 on OK.
  if (args.reset) {
    const loaders::Reply reply = link.Request("SAHARA-RESET", {});
    if (!reply.ok) return out.Fail("Sahara reset: " + reply.payload);
    out.Line("module reset");
    return 0;
  }
  out.Line(std::string("Sahara handshake (") + (args.longForm ? "long" : "short") + "), sending " + name + " (" +
           std::to_string(image.size()) + " bytes)");
  // The programmer goes as the payload of one SAHARA request. The first argument tells the module
  // whether the long or the short form was asked for.
  const loaders::Reply reply = link.Request("SAHARA", {args.longForm ? "long" : "short", name}, image);
  if (!reply.ok) return out.Fail("Sahara handshake: " + reply.payload);
  out.Line("programmer loaded, Firehose ready");
  return 0;
}
