// The QLIB_ calls on DiagLink: one link per connection handle.
#include "platform/diag/QLib.h"
#include "platform/core/Clock.h"
#include "platform/devices/Devices.h"
#include "platform/diag/DiagLink.h"
#include <algorithm>
#include <cstring>
#include <memory>

using qm::diag::Bytes;
using qm::diag::DiagLink;

namespace {

DiagLink* LinkOf(QLIB_HANDLE handle) {
  if (handle == nullptr || handle == QLIB_INVALID_HANDLE) return nullptr;
  return static_cast<DiagLink*>(handle);
}

// One NV request; the reply must answer the same command for the same item.
unsigned char NvRequest(QLIB_HANDLE handle, std::uint8_t command, unsigned short itemId,
                        unsigned char* itemData, int length, unsigned short* status) {
  DiagLink* link = LinkOf(handle);
  if (link == nullptr || itemData == nullptr || status == nullptr) return 0;
  const std::size_t size = static_cast<std::size_t>(std::max(length, 0));
  const Bytes request = command == qm::diag::CMD_NV_WRITE
                            ? qm::diag::BuildNvPacket(command, itemId, itemData, size, 0)
                            : qm::diag::BuildNvPacket(command, itemId, nullptr, 0, 0);
  auto reply = link->Exchange(request, [&](const Bytes& packet) {
    auto nv = qm::diag::ParseNvPacket(packet);
    return (nv && nv->command == command && nv->itemId == itemId) ||
           (!packet.empty() && (packet[0] == qm::diag::CMD_BAD_COMMAND || packet[0] == qm::diag::CMD_BAD_LENGTH));
  });
  if (!reply) return 0;
  auto nv = qm::diag::ParseNvPacket(*reply);
  if (!nv) return 0;  // the module refused the packet
  *status = nv->status;
  if (command == qm::diag::CMD_NV_READ) {
    std::memcpy(itemData, nv->data.data(), std::min(size, nv->data.size()));
  }
  return 1;
}

}  // namespace

void QLIB_SetLibraryMode(unsigned char /*useQpst*/) {}

QLIB_HANDLE QLIB_ConnectServer(unsigned int comPort) {
  if (comPort == 0 || comPort > 100000) return nullptr;
  auto link = std::make_unique<DiagLink>();
  const std::string node = qm::ComDevicePath(static_cast<int>(comPort));
  // A port that has just been listed may still lack its device node (udev creates it
  // a moment after the kernel announces the interface), so opening is retried briefly.
  qm::Deadline settle(qm::diag::NODE_SETTLE_MS);
  while (!link->Open(node)) {
    if (settle.Expired()) return nullptr;
    Sleep(qm::diag::NODE_RETRY_MS);
  }
  return link.release();
}

unsigned char QLIB_IsPhoneConnected(QLIB_HANDLE handle) {
  DiagLink* link = LinkOf(handle);
  if (link == nullptr) return 0;
  auto reply = link->Exchange(qm::diag::BuildVersionRequest(), [](const Bytes& packet) {
    return !packet.empty() && packet[0] == qm::diag::CMD_VERSION;
  });
  return reply && qm::diag::IsVersionReply(*reply) ? 1 : 0;
}

unsigned char QLIB_DIAG_NV_READ_F(QLIB_HANDLE handle, unsigned short itemId, unsigned char* itemData,
                                  int length, unsigned short* status) {
  return NvRequest(handle, qm::diag::CMD_NV_READ, itemId, itemData, length, status);
}

unsigned char QLIB_DIAG_NV_WRITE_F(QLIB_HANDLE handle, unsigned short itemId, unsigned char* itemData,
                                   int length, unsigned short* status) {
  return NvRequest(handle, qm::diag::CMD_NV_WRITE, itemId, itemData, length, status);
}

void QLIB_DisconnectServer(QLIB_HANDLE handle) { delete LinkOf(handle); }
