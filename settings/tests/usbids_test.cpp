/*
 * These tests check IsSupportedDevice and DetectPlatform on the shared CConfigUpdater, against the
 * built-in tables and the configurable reserves. The fixture clears all twenty VPID reserves
 * before and after each test by writing through the reference VpidReserve returns, so values
 * loaded by other tests cannot add matches. Each table row checks that the supported answer, the
 * returned platform, the out-parameter and m_nPlatform all agree.
 */
#include "settings/ConfigUpdater.h"

#include "settings/ChipPlatform.h"

#include <gtest/gtest.h>

namespace {

class UsbIds : public testing::Test {
protected:
  void SetUp() override { ClearReserves(); }
  void TearDown() override { ClearReserves(); }
  static void ClearReserves() {
    CConfigUpdater* config = CConfigUpdater::GetInstance();
    // The const_cast writes straight into the instance's stored strings through the reference
    // VpidReserve returns.
    for (int n = 1; n <= 20; ++n) const_cast<std::wstring&>(config->VpidReserve(n)).clear();
  }
  static void SetReserve(int n, const std::wstring& value) {
    const_cast<std::wstring&>(CConfigUpdater::GetInstance()->VpidReserve(n)) = value;
  }
  CConfigUpdater& config = *CConfigUpdater::GetInstance();
};

struct Case {
  const char* name;
  std::wstring instanceId;
  // These are compared with the BOOL answers, so they hold TRUE or FALSE.
  int supported;
  int platform;
};

}  // namespace

TEST_F(UsbIds, BuiltInTables) {
  const Case cases[] = {
      {"Qualcomm download port", L"USB\\VID_05C6&PID_9008\\5&1A2B", TRUE, PLAT_QUALCOMM},
      {"Qualcomm normal mode interface", L"USB\\VID_05C6&PID_908B&MI_02\\6&3", TRUE, PLAT_QUALCOMM},
      {"first Qualcomm entry", L"USB\\VID_05C6&PID_0105\\1", TRUE, PLAT_QUALCOMM},
      {"last 5F1B entry", L"USB\\VID_5F1B&PID_01A4&MI_00\\1", TRUE, PLAT_QUALCOMM},
      {"6C4A", L"USB\\VID_6C4A&PID_1001\\1", TRUE, PLAT_QUALCOMM},
      {"5F1B gap is not listed", L"USB\\VID_5F1B&PID_010F\\1", FALSE, PLAT_NONE},
      {"MediaTek modem", L"USB\\VID_0E8D&PID_2000\\1", TRUE, PLAT_MTK},
      {"first MediaTek entry", L"USB\\VID_0E8D&PID_0003\\1", TRUE, PLAT_MTK},
      {"last MediaTek entry", L"USB\\VID_0E8D&PID_2064&MI_01\\1", TRUE, PLAT_MTK},
      {"unknown vendor", L"USB\\VID_1234&PID_5678\\1", FALSE, PLAT_NONE},
      {"known vendor, unknown product", L"USB\\VID_05C6&PID_1234\\1", FALSE, PLAT_NONE},
      {"9008 under any vendor", L"USB\\VID_1234&PID_9008\\1", TRUE, PLAT_QUALCOMM},
      {"both families: Qualcomm wins", L"USB\\VID_0E8D&PID_2000\\VID_05C6&PID_9008", TRUE, PLAT_QUALCOMM},
      {"lower-case id never matches", L"usb\\vid_05c6&pid_908b\\1", FALSE, PLAT_NONE},
      {"empty id", L"", FALSE, PLAT_NONE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(config.IsSupportedDevice(c.instanceId), c.supported) << c.name;
    // Starting at -1 shows that DetectPlatform writes *platform even when it finds no platform.
    int platform = -1;
    EXPECT_EQ(config.DetectPlatform(c.instanceId, &platform), c.platform != PLAT_NONE ? TRUE : FALSE) << c.name;
    EXPECT_EQ(platform, c.platform) << c.name;
    // m_nPlatform must reflect the call just made, including PLAT_NONE after a miss.
    EXPECT_EQ(config.m_nPlatform, c.platform) << c.name;
  }
}

TEST_F(UsbIds, ConfiguredIdsCountEachByItsOwnValue) {
  const std::wstring id = L"USB\\VID_ABCD&PID_0001\\1";
  SetReserve(8, L"VID_FFFF");
  // Reserve 8 holds text that is not in the id, so there is no match.
  EXPECT_FALSE(config.IsSupportedDevice(id));  // VPIDRESERVE9 empty, 8 matches nothing
  SetReserve(8, L"");
  SetReserve(9, L"VID_ABCD&PID_0001");
  EXPECT_TRUE(config.IsSupportedDevice(id));
  int platform = 0;
  EXPECT_TRUE(config.DetectPlatform(id, &platform));
  // Reserve 9 lies in the 1 to 10 range, so its match counts as Qualcomm.
  EXPECT_EQ(platform, PLAT_QUALCOMM);
}

TEST_F(UsbIds, ConfiguredMediaTekIdsAndTheirLimits) {
  SetReserve(12, L"VID_ABCD");
  int platform = 0;
  EXPECT_TRUE(config.IsSupportedDevice(L"USB\\VID_ABCD&PID_0001\\1"));
  EXPECT_TRUE(config.DetectPlatform(L"USB\\VID_ABCD&PID_0001\\1", &platform));
  // Reserve 12 lies in the 11 to 20 range, so its match counts as MediaTek.
  EXPECT_EQ(platform, PLAT_MTK);
  EXPECT_TRUE(config.DetectPlatform(L"USB\\VID_ABCD&PID_0001\\VID_05C6&PID_908B", &platform));
  EXPECT_EQ(platform, PLAT_QUALCOMM);  // a Qualcomm text wins

  SetReserve(13, L"vid_beef");  // lower case never meets an upper-cased id
  EXPECT_FALSE(config.IsSupportedDevice(L"USB\\VID_BEEF&PID_0001\\1"));
  EXPECT_FALSE(config.DetectPlatform(L"USB\\VID_BEEF&PID_0001\\1", &platform));
  EXPECT_EQ(platform, PLAT_NONE);
  EXPECT_EQ(config.m_nPlatform, PLAT_NONE);
  // A null out-parameter is accepted; only the answer is returned.
  EXPECT_FALSE(config.DetectPlatform(L"USB\\VID_BEEF&PID_0001\\1", nullptr));
}
