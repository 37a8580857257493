// Stand-in for "MTK_Flash_Tool/ThinModemFlashTool.exe": downloads the images of a
// flash XML into the MediaTek module found under the device root, formatting the
// flash first for "format-download". The module reboots into normal mode afterwards.
//
// Flash XML: <flash><image name="LABEL" file="FILE"/>...</flash>, files relative to
// the XML's folder.
#include "tools/loaders/FileAccess.h"
#include "tools/loaders/LoaderArgs.h"
#include "tools/loaders/LoaderOutput.h"
#include "tools/loaders/LoaderWire.h"
#include "tools/loaders/ModuleLink.h"
#include "tools/loaders/XmlRows.h"

#include <algorithm>
#include <dirent.h>

namespace {

// The device node of the first interface of a MediaTek module (USB vendor 0E8D), "" if none.
std::string FindMediaTekPort(const std::string& root) {
  const std::string devices = root + "sys/bus/usb/devices/";
  DIR* d = ::opendir(devices.c_str());
  if (!d) return "";
  std::vector<std::string> names;
  while (dirent* e = ::readdir(d)) names.push_back(e->d_name);
  ::closedir(d);
  // readdir returns entries in an unspecified order, so sorting makes the choice of module
  // repeatable when several devices match.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    // Skips "." and "..", and also interface entries such as "1-1:1.0", so only device entries
    // that carry an idVendor file remain.
    if (name[0] == '.' || name.find(':') != std::string::npos) continue;
    auto vendor = loaders::ReadWholeFile(devices + name + "/idVendor");
    // Only the first four characters are compared, so any trailing newline after the id is
    // ignored. The match is case-sensitive, lowercase only.
    if (!vendor || vendor->compare(0, 4, "0e8d") != 0) continue;
    const std::string intf = devices + name + ":1.0/";
    DIR* i = ::opendir(intf.c_str());
    if (!i) continue;
    std::string tty;
    while (dirent* e = ::readdir(i)) {
      const std::string entry = e->d_name;
      // Keeps the last matching tty entry seen in interface 1.0. A device whose first interface
      // has no tty entry is skipped.
      if (entry.rfind("ttyUSB", 0) == 0 || entry.rfind("ttyACM", 0) == 0) tty = entry;
    }
    ::closedir(i);
    // The node is built under the same root, so a simulated device tree yields a path inside that
    // tree.
    if (!tty.empty()) return root + "dev/" + tty;
  }
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  const loaders::LoaderOutput out("ThinModemFlashTool");
  loaders::FlashToolArgs args;
  std::string error;
  if (!loaders::ParseFlashToolArgs(std::vector<std::string>(argv + 1, argv + argc), &args, &error))
    return out.Fail(error);

  std::vector<loaders::XmlRow> rows;
  if (!loaders::LoadXmlRows(args.flashXml, &rows, &error)) return out.Fail(error);
  struct Image {
    std::string name;
    std::string data;
  };
  std::vector<Image> images;
  for (const loaders::XmlRow& row : rows) {
    // Every child of the root must be <image>. Any other element aborts the run before the port is
    // touched.
    if (row.element != "image") return out.Fail("unknown element <" + row.element + "> in " + args.flashXml);
    auto name = loaderwire::ToToken(row.Get("name"));
    // ToToken turns an empty name into "-", so the separate empty check is what rejects a missing
    // name. A name containing blanks gives nullopt.
    if (!name || row.Get("name").empty()) return out.Fail("image row without a usable name");
    // FolderOf keeps the trailing '/', so "dir/flash.xml" with file "a.bin" gives "dir/a.bin". An
    // XML in the working directory gives just "a.bin".
    const std::string path = loaders::FolderOf(args.flashXml) + row.Get("file");
    // An empty file attribute would leave path as the folder itself, so it fails here instead of
    // trying to read that folder.
    auto data = row.Get("file").empty() ? std::nullopt : loaders::ReadWholeFile(path);
    if (!data) return out.Fail("cannot read image " + path);
    images.push_back({*name, std::move(*data)});
  }
  if (images.empty()) return out.Fail(args.flashXml + " lists no images");

  const std::string port = FindMediaTekPort(loaders::DeviceRoot());
  if (port.empty()) return out.Fail("no MediaTek module found");
  loaders::ModuleLink link;
  if (!link.Open(port, &error)) return out.Fail(error);
  out.Line("connected on " + loaders::BaseNameOf(port));

  const std::string kind = args.formatFirst ? "format-download" : "download";
  // The job runs in three phases on one link: one MTK-BEGIN, one MTK-IMAGE per image in XML order,
  // then MTK-END. The first refused reply ends the run with exit code 1.
  loaders::Reply reply = link.Request("MTK-BEGIN", {kind});
  if (!reply.ok) return out.Fail(kind + ": " + reply.payload);
  if (args.formatFirst) out.Line("flash formatted");
  for (std::size_t i = 0; i < images.size(); ++i) {
    reply = link.Request("MTK-IMAGE", {images[i].name}, images[i].data);
    if (!reply.ok) return out.Fail("image " + images[i].name + ": " + reply.payload);
    out.Line("downloaded " + images[i].name + " (" + std::to_string(images[i].data.size()) + " bytes)");
    // Progress counts images, not bytes. With 4 images the lines read 25.00%, 50.00%, 75.00% and
    // 100.00%.
    out.Percent(100.0 * static_cast<double>(i + 1) / static_cast<double>(images.size()));
  }
  reply = link.Request("MTK-END", {});
  if (!reply.ok) return out.Fail("finishing: " + reply.payload);
  out.Line("download finished, module restarts");
  return 0;
}
