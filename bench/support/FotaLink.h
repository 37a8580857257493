// What the FOTA benchmarks share: the 16 MiB package, a program that plays the module's
// side of a pseudo-terminal (the minimal responder, or modsim), and the minimal host: one
// thread that sends the package over the protocol with blocking reads and writes, as
// little as the protocol allows and nothing more.
#pragma once
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace bench {

constexpr std::size_t kPackageBytes = 16u << 20;
// The protocol's pauses run this much faster; each contender's figure leaves out the
// time it spent sleeping.
constexpr double kClockSpeed = 10;
// The AT port of the simulated module: ttyUSB2 under the device root.
constexpr int kAtPortCom = 3;

enum class Variant { Default, V575 };
const char* VariantName(Variant v);
// A contender's name in a variant's rounds, such as "modsim/575".
std::string ContenderName(const char* who, Variant v);

// The programs and the example settings of the build lie beside the benchmark program,
// unless QM_BIN_DIR says otherwise.
void FindProgramsBesideThisOne();

struct Package {
  std::string path;
  std::string bytes;
  std::uint64_t checksum = 0;  // as announced: two's complement of the byte sum
  std::string md5;             // 32 lower-case hex digits
};
// Random bytes with a fair share of 0x1A, written to a temporary file once per process.
const Package& TestPackage();
// The example settings of the build, with the module name of the variant.
std::string SettingsFor(Variant v);

int PacketCount(Variant v);
// The real time the calling thread spends in the clock's Sleep and Pause from now on: the
// protocol's pauses as a contender really took them (a contender that works inside a
// pause sleeps for less of it), taken out of its time.
class SleepMeter {
public:
  SleepMeter();
  double Seconds() const;

private:
  std::int64_t m_start;
};

// A program that presents the module's AT port as <root>/dev/ttyUSB2 and prints
// "ready" (or "modsim ready") when it serves it; stopped when this ends.
class ModuleSide {
public:
  // The minimal responder: answers every command at once and checks nothing. `floor`:
  // no prompt before a packet's data, a single reply after it.
  static ModuleSide Responder(Variant v, bool floor);
  ModuleSide(ModuleSide&& other) noexcept;
  ModuleSide& operator=(ModuleSide&&) = delete;
  ~ModuleSide();

  bool Ready() const { return m_pid > 0; }
  const std::string& Root() const { return m_root; }
  std::string AtNode() const { return m_root + "dev/ttyUSB2"; }

private:
  ModuleSide() = default;
  std::string m_root;
  pid_t m_pid = -1;
};

// The minimal host sends the package to the AT port at `node`: the announce, every
// packet (command, prompt, data with the end mark in one write, reply) and the MD5
// check, with the protocol's pauses. It builds a packet while the link is busy with the
// one before it, as the tool does. `floor`: each packet (prepared beforehand) in a
// single write answered by a single reply, without pauses: the least a packetised link
// can take. Seconds without the time slept, or a negative number when the module
// refused anything.
double RunMinimalHost(const std::string& node, Variant v, bool floor);

}  // namespace bench
