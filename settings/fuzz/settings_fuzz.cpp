// The settings loader and the INI reader under it, on any settings file: every value
// keeps within its buffer, and the USB-id tests agree with each other on ids made from
// what was loaded.
#include "platform/core/Text.h"
#include "settings/ConfigUpdater.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = qmfuzz::WriteInput("ATSettings.ini", data, size);
  CConfigUpdater& config = *CConfigUpdater::GetInstance();
  config.Load(qm::Utf8ToWide(path));

  std::vector<std::wstring> ids = {L"USB\\VID_2C7C&PID_0125&MI_02\\6&1A2B3C4D&0&0002",
                                   L"USB\\VID_05C6&PID_9008\\5&29C5D4A&0&7", L"USB\\VID_1D6B&PID_0002\\1"};
  for (int n = 1; n <= 20; ++n) {
    const std::wstring& vpid = config.VpidReserve(n);
    qmfuzz::Check(vpid.size() <= CConfigUpdater::VALUE_MAX_CHARS, "value longer than its buffer");
    if (!vpid.empty()) ids.push_back(L"USB\\" + vpid + L"&MI_00\\1");
  }
  for (int n = 1; n <= 10; ++n)
    qmfuzz::Check(config.NvReserve(n).size() <= CConfigUpdater::VALUE_MAX_CHARS, "value longer than its buffer");
  for (const std::wstring* value : {&config.m_PLATTYPE, &config.m_CGMR, &config.m_QXDELTA, &config.m_NVMETHOD})
    qmfuzz::Check(value->size() <= CConfigUpdater::VALUE_MAX_CHARS, "value longer than its buffer");

  for (const std::wstring& id : ids) {
    int platform = -1;
    const BOOL detected = config.DetectPlatform(id, &platform);
    qmfuzz::Check((detected != FALSE) == (config.IsSupportedDevice(id) != FALSE), "id tests disagree");
    qmfuzz::Check((detected != FALSE) == (platform != 0), "platform code and answer disagree");
  }
  return 0;
}
