// Capture and restore of screen rectangles: a heap block of the two 16-bit
// sizes and the rows, made by GetImage, put back by PutImage, released by
// DisposeImage. The owner's pointer is null exactly when it holds no block.
#include <cstdint>
#include <utility>

#include "gfx/gfx.h"
#include "gfx/local.h"
#include "platform/pc/heap.h"

namespace gfx {

namespace {
uint32_t BlockSize(const ImageBlock* image) {
    return static_cast<uint32_t>(image->Width) * image->Height + 4;
}
}  // namespace

uint32_t ImageSize(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    const uint64_t size = static_cast<uint64_t>(x2 - x1 + 1) * static_cast<uint64_t>(y2 - y1 + 1) + 4;
    return size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size);
}

void GetImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, ImageBlock*& Image) {
    CheckPointerHidden("GetImage");
    // The variable must hold no block.
    if (Image) {
        BeginReport();
        ReportLine("Internal Error: GETIMAGE: Image Pointer is not a Nil Pointer.");
        ReportLine("It may point to an image that can't be disposed of if program continues.");
        EndReport();
    }
    // Corners ordered; the block's size. A size the heap cannot give
    // (more than 65,528 bytes) leaves Image null like an exhausted heap.
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    const uint32_t w = static_cast<uint32_t>(x2 - x1 + 1), h = static_cast<uint32_t>(y2 - y1 + 1);
    const uint32_t size = ImageSize(x1, y1, x2, y2);
    if (size > heap::MaxBlock) return;
    // The block, or nothing.
    auto* block = static_cast<ImageBlock*>(heap::GetMem(size));
    if (!block) return;
    // Sizes, then the rows.
    block->Width = static_cast<uint16_t>(w);
    block->Height = static_cast<uint16_t>(h);
    uint8_t* dst = block->Pixels();
    for (int y = y1; y <= y2; ++y, dst += w)
        MoveFromScreen(static_cast<uint16_t>(y * BytesPerRow + x1), dst, static_cast<uint16_t>(w));
    Image = block;
}

void PutImage(int16_t x, int16_t y, const ImageBlock* Image) {
    CheckPointerHidden("PutImage");
    if (!Image) return;  // nothing to put back
    const uint8_t* src = Image->Pixels();
    for (int row = 0; row < Image->Height; ++row, src += Image->Width)
        MoveToScreen(src, static_cast<uint16_t>((y + row) * BytesPerRow + x), Image->Width);
}

void DisposeImage(ImageBlock*& Image) {
    if (!Image) {
        BeginReport();
        ReportLine("Internal Error: No image to dispose. Nil Pointer.");
        EndReport();
    }
    heap::FreeMem(Image, BlockSize(Image));
    Image = nullptr;
}

}  // namespace gfx
