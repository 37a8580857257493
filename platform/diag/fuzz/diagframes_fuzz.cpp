// The DIAG frame decoder on what a Diagnostics port sends. The first byte sets the size
// of the pieces the rest arrives in; the frames must not depend on it, each good frame
// must survive encoding again, and NV packets must rebuild to the same bytes.
#include "platform/diag/DiagFrames.h"
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

using namespace qm::diag;

namespace {

bool Same(const std::vector<Frame>& a, const std::vector<Frame>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].packet != b[i].packet || a[i].crcOk != b[i].crcOk) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = 1 + data[0] % 64;
  const std::uint8_t* stream = data + 1;
  const std::size_t streamSize = size - 1;

  FrameDecoder whole;
  const std::vector<Frame> frames = whole.Feed(stream, streamSize);

  FrameDecoder pieces;
  std::vector<Frame> pieceFrames;
  for (std::size_t at = 0; at < streamSize; at += piece) {
    std::vector<Frame> got = pieces.Feed(stream + at, std::min(piece, streamSize - at));
    pieceFrames.insert(pieceFrames.end(), got.begin(), got.end());
  }
  qmfuzz::Check(Same(frames, pieceFrames), "frames depend on how the bytes arrive");

  for (const Frame& frame : frames) {
    if (!frame.crcOk) continue;
    FrameDecoder again;
    const std::vector<Frame> decoded = again.Feed(EncodeFrame(frame.packet));
    qmfuzz::Check(decoded.size() == 1 && decoded[0].crcOk && decoded[0].packet == frame.packet,
                  "a good frame does not survive encoding");
    if (std::optional<NvPacket> nv = ParseNvPacket(frame.packet)) {
      qmfuzz::Check(BuildNvPacket(nv->command, nv->itemId, nv->data.data(), nv->data.size(), nv->status) == frame.packet,
                    "NV packet does not rebuild");
    }
  }
  return 0;
}
