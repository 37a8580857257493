// The MediaTek module's download, taken on its first interface (the port of
// interface 0) from the stand-in flash tool (wire: tools/loaders/LoaderWire.h):
// MTK-BEGIN, one MTK-IMAGE per image, MTK-END, then a reboot into normal mode.
#include "tools/modsim/DownloadHelpers.h"
#include "tools/modsim/FlashStore.h"

namespace modsim {
namespace {

using loaderwire::BuildErr;
using loaderwire::BuildOk;

// Serves one port with two pieces of state. m_active is set by MTK-BEGIN and cleared by MTK-END,
// and every other request is refused unless it is set. m_images counts the images written since
// the last begin, and END refuses while that count is zero.
class MediaTekDownload : public SimService {
public:
  MediaTekDownload(SimModule& module, SimPort& port) : m_module(module), m_port(port) {
    // The factory partitions and NV items are laid down before any request, unless the state
    // already holds some.
    flash::EnsureFactoryState(module);
  }

  void OnBytes(const char* data, std::size_t size) override {
    // Feed may yield none or several messages per call; a malformed one is refused and the rest
    // are still handled in order.
    for (const loaderwire::Message& m : m_reader.Feed(data, size)) {
      if (m.malformed) {
        Refuse("malformed request");
        continue;
      }
      Handle(m);
    }
  }

private:
  void Handle(const loaderwire::Message& m) {
    const std::string& verb = m.words[0];
    const std::size_t argc = m.words.size() - 1;
    if (verb == "MTK-BEGIN" && argc == 1) {
      const std::string& kind = m.words[1];
      // The kind and the loader-fail fault are checked before anything is erased, so a refused
      // format-download leaves the flash as it was.
      if (kind != "download" && kind != "format-download") return Refuse("unknown download kind " + kind);
      if (LoaderStepFails(m_module, "mtk")) return Refuse("loader-fail:mtk");
      // Every partition and NV item goes before any image is written.
      if (kind == "format-download") flash::EraseAll(m_module);
      m_module.Journal("mtk: " + kind + " begins");
      // A second BEGIN during a download restarts the count; images already written stay in the
      // flash.
      m_images = 0;
      m_active = true;
      return m_port.Write(BuildOk());
    }
    if (!m_active) return Refuse(verb + " outside a download");
    if (verb == "MTK-IMAGE" && argc == 1) {
      const std::string& name = m.words[1];
      if (!flash::IsSafeName(name)) return Refuse("bad image name " + name);
      // The image name is used as the partition label, and the payload becomes the partition's
      // bytes.
      if (!flash::WritePartition(m_module, name, m.payload)) return Refuse("cannot write " + name);
      ++m_images;
      m_module.Journal("mtk: image " + name + " (" + std::to_string(m.payload.size()) + " bytes)");
      return m_port.Write(BuildOk());
    }
    if (verb == "MTK-END" && argc == 0) {
      // The download stays active after this refusal, so images may still follow.
      if (m_images == 0) return Refuse("download without images");
      m_active = false;
      m_module.Journal("mtk: download done, rebooting");
      // The END is answered OK first, and then the module reboots into normal mode.
      return ReplyThenReboot(m_module, m_port, BuildOk(), Mode::Normal);
    }
    Refuse("unknown request " + verb);
  }

  void Refuse(const std::string& why) {
    m_module.Journal("mtk: refused: " + why);
    m_port.Write(BuildErr(why));
  }

  SimModule& m_module;
  SimPort& m_port;
  loaderwire::MessageReader m_reader;
  bool m_active = false;
  int m_images = 0;
};

}  // namespace

std::unique_ptr<SimService> MakeMediaTekDownload(SimModule& module, SimPort& port) {
  return std::make_unique<MediaTekDownload>(module, port);
}

}  // namespace modsim
