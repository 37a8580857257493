/*
 * Fills CConfigUpdater's string members from one settings file by way of a table that ties each
 * section and key to its default and to the member that receives it. Load stores the path, reads
 * the file once and assigns every row in table order. NvReserve and VpidReserve reach members
 * through fixed offsets into the same table, so the row order is part of their contract.
 * ReadString instead reads one key from the file at m_strIniPath on each call.
 */
#include "settings/ConfigUpdater.h"

#include "platform/core/IniFile.h"
#include "platform/core/Paths.h"
#include "platform/core/Text.h"

namespace {

// One row per key, in the order the file is read.
struct SettingRow {
  const wchar_t* section;
  const wchar_t* key;
  const wchar_t* defaultValue;
  // A pointer to a member lets a single loop fill any of the string fields.
  std::wstring CConfigUpdater::*member;
};

using C = CConfigUpdater;
const SettingRow SETTINGS[] = {
    {L"PROJECT_TYPE", L"PLATTYPE", L"Both", &C::m_PLATTYPE},
    {L"PROJECT_TYPE", L"CURPLAT", L"0", &C::m_CURPLAT},
    {L"PROJECT_TYPE", L"MODULE", L"Common", &C::m_MODULE},
    {L"PROJECT_TYPE", L"PROJNFO", L"Common-NA", &C::m_PROJNFO},
    {L"PROJECT_TYPE", L"PROJVER", L"Vxx_xx_xx", &C::m_PROJVER},
    {L"MARK_TYPE", L"CGMM", L"", &C::m_CGMM},
    {L"MARK_TYPE", L"CGMR", L"", &C::m_CGMR},
    {L"MARK_TYPE", L"QXUD", L"", &C::m_QXUD},
    {L"MARK_TYPE", L"QXUDSET", L"", &C::m_QXUDSET},
    {L"MARK_TYPE", L"QXUDCHECK", L"", &C::m_QXUDCHECK},
    {L"MARK_TYPE", L"QXDELTA", L"", &C::m_QXDELTA},
    {L"SYS_TYPE", L"SYSEN", L"", &C::m_SYSEN},
    {L"SYS_TYPE", L"SYSCMD", L"", &C::m_SYSCMD},
    {L"SYS_TYPE", L"RESET", L"", &C::m_RESET},
    {L"NV_TYPE", L"NVMODE", L"", &C::m_NVMODE},
    {L"NV_TYPE", L"QXSN", L"", &C::m_QXSN},
    {L"NV_TYPE", L"WBRSN", L"", &C::m_WBRSN},
    {L"NV_TYPE", L"CFSN", L"", &C::m_CFSN},
    {L"NV_TYPE", L"CGSN", L"", &C::m_CGSN},
    {L"NV_INFO", L"NVMETHOD", L"3", &C::m_NVMETHOD},
    {L"NV_INFO", L"NVFASTFLASH", L"0", &C::m_NVFASTFLASH},
    {L"NV_INFO", L"NVRESERVE1", L"", &C::m_NVRESERVE1},
    {L"NV_INFO", L"NVRESERVE2", L"", &C::m_NVRESERVE2},
    {L"NV_INFO", L"NVRESERVE3", L"", &C::m_NVRESERVE3},
    {L"NV_INFO", L"NVRESERVE4", L"", &C::m_NVRESERVE4},
    {L"NV_INFO", L"NVRESERVE5", L"", &C::m_NVRESERVE5},
    {L"NV_INFO", L"NVRESERVE6", L"", &C::m_NVRESERVE6},
    {L"NV_INFO", L"NVRESERVE7", L"", &C::m_NVRESERVE7},
    {L"NV_INFO", L"NVRESERVE8", L"", &C::m_NVRESERVE8},
    {L"NV_INFO", L"NVRESERVE9", L"", &C::m_NVRESERVE9},
    {L"NV_INFO", L"NVRESERVE10", L"", &C::m_NVRESERVE10},
    {L"NV_INFO", L"NVREADFILE", L"", &C::m_NVREADFILE},
    {L"NV_INFO", L"NVWRITEFILE", L"", &C::m_NVWRITEFILE},
    {L"VPID_INFO", L"VPIDRESERVE1", L"", &C::m_VPIDRESERVE1},
    {L"VPID_INFO", L"VPIDRESERVE2", L"", &C::m_VPIDRESERVE2},
    {L"VPID_INFO", L"VPIDRESERVE3", L"", &C::m_VPIDRESERVE3},
    {L"VPID_INFO", L"VPIDRESERVE4", L"", &C::m_VPIDRESERVE4},
    {L"VPID_INFO", L"VPIDRESERVE5", L"", &C::m_VPIDRESERVE5},
    {L"VPID_INFO", L"VPIDRESERVE6", L"", &C::m_VPIDRESERVE6},
    {L"VPID_INFO", L"VPIDRESERVE7", L"", &C::m_VPIDRESERVE7},
    {L"VPID_INFO", L"VPIDRESERVE8", L"", &C::m_VPIDRESERVE8},
    {L"VPID_INFO", L"VPIDRESERVE9", L"", &C::m_VPIDRESERVE9},
    {L"VPID_INFO", L"VPIDRESERVE10", L"", &C::m_VPIDRESERVE10},
    {L"VPID_INFO", L"VPIDRESERVE11", L"", &C::m_VPIDRESERVE11},
    {L"VPID_INFO", L"VPIDRESERVE12", L"", &C::m_VPIDRESERVE12},
    {L"VPID_INFO", L"VPIDRESERVE13", L"", &C::m_VPIDRESERVE13},
    {L"VPID_INFO", L"VPIDRESERVE14", L"", &C::m_VPIDRESERVE14},
    {L"VPID_INFO", L"VPIDRESERVE15", L"", &C::m_VPIDRESERVE15},
    {L"VPID_INFO", L"VPIDRESERVE16", L"", &C::m_VPIDRESERVE16},
    {L"VPID_INFO", L"VPIDRESERVE17", L"", &C::m_VPIDRESERVE17},
    {L"VPID_INFO", L"VPIDRESERVE18", L"", &C::m_VPIDRESERVE18},
    {L"VPID_INFO", L"VPIDRESERVE19", L"", &C::m_VPIDRESERVE19},
    {L"VPID_INFO", L"VPIDRESERVE20", L"", &C::m_VPIDRESERVE20},
};
// The offsets 21 and 33 used by NvReserve and VpidReserve also depend on the rows staying in this
// order, which this count alone does not check.
static_assert(sizeof(SETTINGS) / sizeof(SETTINGS[0]) == 53, "the settings file has 53 keys");

// Passed as the buffer size to both the per-key reads and the whole-file load, so both cap values
// the same way.
constexpr std::size_t PROFILE_BUFFER_CHARS = 1024;

}  // namespace

// LoadSettings appends the file name directly, so this relies on the trailing '/'.
std::wstring GetModuleDirectory() { return qm::Utf8ToWide(qm::ExecutableDir()); }

std::wstring CConfig::ReadString(const std::wstring& section, const std::wstring& key,
                                 const std::wstring& defaultValue) const {
  // Reads the file afresh on every call, with the wide path converted to UTF-8.
  return qm::GetPrivateProfileString(section, key, defaultValue, qm::WideToUtf8(m_strIniPath),
                                     PROFILE_BUFFER_CHARS);
}

CConfigUpdater* CConfigUpdater::GetInstance() {
  // Function-local static: built on the first call, with thread-safe initialisation under C++11.
  static CConfigUpdater instance;
  return &instance;
}

void CConfigUpdater::LoadSettings() { Load(GetModuleDirectory() + L"ATSettings.ini"); }

void CConfigUpdater::Load(const std::wstring& iniPath) {
  m_strIniPath = iniPath;
  const qm::IniFile file(qm::WideToUtf8(iniPath));  // read once for all the keys
  // A key absent from the file takes the row's default, for example "3" for NVMETHOD.
  for (const SettingRow& row : SETTINGS)
    this->*row.member = file.GetString(row.section, row.key, row.defaultValue, PROFILE_BUFFER_CHARS);
}

const std::wstring& CConfigUpdater::NvReserve(int n) const {
  // An out-of-range number gets a reference to this empty string, which outlives the call.
  static const std::wstring none;
  if (n < 1 || n > 10) return none;
  // NVRESERVE1 is row 21; for example, n = 10 gives SETTINGS[30], NVRESERVE10.
  return this->*SETTINGS[21 + (n - 1)].member;
}

const std::wstring& CConfigUpdater::VpidReserve(int n) const {
  static const std::wstring none;
  if (n < 1 || n > 20) return none;
  // VPIDRESERVE1 is row 33; for example, n = 11 gives SETTINGS[43], VPIDRESERVE11.
  return this->*SETTINGS[33 + (n - 1)].member;
}
