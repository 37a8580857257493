// Download mode on the QDLoader port: the Sahara and Firehose steps of the stand-in
// loaders (wire: tools/loaders/LoaderWire.h), applied to the flash under state/. Reads,
// programs and erases find their partition by place in the module's layout.
#include "tools/modsim/DownloadHelpers.h"
#include "tools/modsim/FlashStore.h"

namespace modsim {
namespace {

using loaderwire::BuildErr;
using loaderwire::BuildOk;
using loaderwire::Message;

class QdloaderService : public SimService {
public:
  QdloaderService(SimModule& module, SimPort& port) : m_module(module), m_port(port) {
    flash::EnsureFactoryState(module);
  }

  void OnBytes(const char* data, std::size_t size) override {
    for (const Message& message : m_reader.Feed(data, size)) {
      if (message.malformed) {
        m_module.Journal("qdloader: malformed request");
        m_port.Write(BuildErr("malformed request"));
        continue;
      }
      Handle(message);
    }
  }

private:
  void Handle(const Message& m) {
    const std::string& verb = m.words[0];
    const std::size_t argc = m.words.size() - 1;
    auto arg = [&](std::size_t i) { return m.words[i + 1]; };
    if (verb == "SAHARA" && argc == 2) return Sahara(arg(0), arg(1), m.payload);
    if (verb == "SAHARA-RESET" && argc == 0) {
      if (LoaderStepFails(m_module, "sahara")) return Refuse("loader-fail:sahara");
      // The Sahara state starts over: the programmer is gone, the port stays.
      m_module.Journal("qdloader: sahara reset");
      m_programmer = m_configured = false;
      return m_port.Write(BuildOk());
    }
    if (verb == "CONFIGURE" && argc == 1) return Configure(arg(0));
    if (!m_configured) return Refuse("no Firehose session (" + verb + " before CONFIGURE)");
    if (verb == "PROGRAM" && argc == 5) return Program(arg(0), PlaceOf(m), m.payload);
    if (verb == "READ" && argc == 5) return Read(arg(0), PlaceOf(m));
    if (verb == "ERASE" && argc == 5) return Erase(arg(0), PlaceOf(m));
    if (verb == "PATCH" && argc == 4) return Patch(arg(0), arg(1), arg(2), arg(3));
    if (verb == "SETACTIVE" && argc == 1) return SetActive(arg(0));
    if (verb == "RESET" && argc == 0) {
      if (LoaderStepFails(m_module, "reset")) return Refuse("loader-fail:reset");
      m_module.Journal("qdloader: reset");
      m_programmer = m_configured = false;
      return ReplyThenReboot(m_module, m_port, BuildOk(), Mode::Normal);
    }
    Refuse("unknown request " + verb + " with " + std::to_string(argc) + " arguments");
  }

  void Sahara(const std::string& form, const std::string& name, const std::string& image) {
    if (form != "long" && form != "short") return Refuse("unknown Sahara form " + form);
    if (LoaderStepFails(m_module, "sahara")) return Refuse("loader-fail:sahara");
    // Programmers are ELF images; anything else would not boot.
    if (image.size() < 4 || image.compare(0, 4, "\x7f" "ELF") != 0) return Refuse("programmer " + name + " is no ELF image");
    m_programmer = true;
    m_configured = false;
    m_module.Journal("qdloader: sahara " + form + " handshake, programmer " + name + " (" +
                     std::to_string(image.size()) + " bytes)");
    m_port.Write(BuildOk());
  }

  void Configure(const std::string& memory) {
    if (!m_programmer) return Refuse("no programmer loaded (Sahara handshake first)");
    if (memory != "nand") return Refuse("memory " + memory + " not present");
    m_configured = true;
    m_port.Write(BuildOk());
  }

  // The request's place: the four numbers after its label.
  static std::optional<flash::Place> PlaceOf(const Message& m) {
    auto physical = NumberArg(m.words[2]), start = NumberArg(m.words[3]);
    auto sectors = NumberArg(m.words[4]), sectorBytes = NumberArg(m.words[5]);
    if (!physical || !start || !sectors || !sectorBytes) return std::nullopt;
    return flash::Place{*physical, *start, *sectors, *sectorBytes};
  }

  // The partition at the request's place; null once the request is refused.
  const flash::Partition* Locate(const std::string& label, const std::optional<flash::Place>& place) {
    if (!place) {
      Refuse("bad sector numbers for " + label);
      return nullptr;
    }
    std::string why;
    const flash::Partition* partition = flash::FindAt(m_module.PartitionLayout(), *place, &why);
    if (!partition) Refuse(why);
    return partition;
  }

  // The bytes a request spans: its sectors, or the whole partition for none.
  static unsigned long long SpanBytes(const flash::Partition& p, const flash::Place& place) {
    return (place.sectors ? place.sectors : p.sectors) * p.sectorBytes;
  }

  // The journal's line: the partition found at the place, then the row's label when
  // that names it otherwise.
  void Report(const std::string& what, const flash::Partition& p, const std::string& label) {
    m_module.Journal("qdloader: " + what + (label == p.label ? "" : " for the row labelled " + label));
  }

  void Program(const std::string& label, const std::optional<flash::Place>& place, const std::string& image) {
    const bool nv = flash::IsNvPartition(m_module, label);
    if (LoaderStepFails(m_module, nv ? "write" : "program")) return Refuse(nv ? "loader-fail:write" : "loader-fail:program");
    const flash::Partition* p = Locate(label, place);
    if (!p) return;
    if (image.size() > SpanBytes(*p, *place))
      return Refuse("image of " + std::to_string(image.size()) + " bytes larger than its sectors of " + p->label);
    // The loader-stall fault answers the first partition and leaves the loader waiting
    // on the next one, so a loader can be caught while it runs.
    if (m_programmed > 0 && m_module.HasFault("loader-stall")) {
      m_module.Journal("qdloader: program " + p->label + " left unanswered");
      return;
    }
    if (!flash::WritePartition(m_module, p->label, image)) return Refuse("cannot write partition " + p->label);
    Report("program " + p->label + " (" + std::to_string(image.size()) + " bytes)", *p, label);
    ++m_programmed;
    m_port.Write(BuildOk());
  }

  // The sectors asked for, as the flash holds them: what was never written reads as
  // erased bytes. No sector count reads the partition as stored.
  void Read(const std::string& label, const std::optional<flash::Place>& place) {
    if (LoaderStepFails(m_module, "read")) return Refuse("loader-fail:read");
    const flash::Partition* p = Locate(label, place);
    if (!p) return;
    auto data = flash::ReadPartition(m_module, p->label);
    if (!data) return Refuse("partition " + p->label + " is empty");
    if (place->sectors > 0) {
      if (SpanBytes(*p, *place) > loaderwire::MAX_PAYLOAD_BYTES) return Refuse("read of " + p->label + " too large");
      data->resize(SpanBytes(*p, *place), '\xff');
    }
    Report("read " + p->label + " (" + std::to_string(data->size()) + " bytes)", *p, label);
    m_port.Write(BuildOk(*data));
  }

  void Erase(const std::string& label, const std::optional<flash::Place>& place) {
    if (LoaderStepFails(m_module, "erase")) return Refuse("loader-fail:erase");
    // No sectors from sector 0: the whole flash, as a package's erase list asks.
    if (place && place->start == 0 && place->sectors == 0) {
      flash::EraseAll(m_module);
      m_module.Journal("qdloader: erase all");
      return m_port.Write(BuildOk());
    }
    const flash::Partition* p = Locate(label, place);
    if (!p) return;
    flash::ErasePartition(m_module, p->label, SpanBytes(*p, *place));
    Report("erase " + p->label + " (" + std::to_string(SpanBytes(*p, *place)) + " bytes)", *p, label);
    m_port.Write(BuildOk());
  }

  void Patch(const std::string& start, const std::string& offset, const std::string& bytes, const std::string& value) {
    if (LoaderStepFails(m_module, "patch")) return Refuse("loader-fail:patch");
    if (!NumberArg(start) || !NumberArg(offset) || !NumberArg(bytes)) return Refuse("bad patch position");
    flash::WriteStateFile(m_module, "patches.txt", start + " " + offset + " " + bytes + " " + value + "\n", true);
    m_module.Journal("qdloader: patch sector " + start);
    m_port.Write(BuildOk());
  }

  void SetActive(const std::string& number) {
    if (LoaderStepFails(m_module, "setactive")) return Refuse("loader-fail:setactive");
    if (!NumberArg(number)) return Refuse("bad partition number " + number);
    flash::WriteStateFile(m_module, "active_partition", number + "\n", false);
    m_module.Journal("qdloader: active partition " + number);
    m_port.Write(BuildOk());
  }

  void Refuse(const std::string& why) {
    m_module.Journal("qdloader: refused: " + why);
    m_port.Write(BuildErr(why));
  }

  SimModule& m_module;
  SimPort& m_port;
  loaderwire::MessageReader m_reader;
  bool m_programmer = false;  // Sahara has loaded a programmer
  bool m_configured = false;  // a Firehose session is open
  int m_programmed = 0;        // partitions written and answered
};

MODSIM_SERVICE("QDLoader", [](SimModule& m, SimPort& p) -> std::unique_ptr<SimService> {
  return std::make_unique<QdloaderService>(m, p);
});

}  // namespace
}  // namespace modsim
