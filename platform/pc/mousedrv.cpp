// The resident mouse driver of interrupt 33h: reset, the show counter,
// position and buttons in driver units (x 0..639, y 0..199), press and
// release records per button, the graphics pointer it composes over the
// picture (never into the video segment), and the common wheel extension:
// a presence check and the notches moved since the last read.
#include "platform/pc/mousedrv.h"

#include <algorithm>
#include <cstring>

#include "platform/pc/host_side.h"

namespace mousedrv {

namespace {

constexpr int Buttons = 3;      // left, right, middle
constexpr uint16_t MaxX = 639;  // driver units across mode 13h
constexpr uint16_t MaxY = 199;
constexpr uint8_t PointerColour = 15;

// The driver's own arrow, installed by a reset (the mouse layer's default).
constexpr uint16_t ArrowScreen[16] = {0x9FFF, 0x8FFF, 0x87FF, 0x83FF, 0x81FF, 0x80FF, 0x807F, 0x803F,
                                      0x801F, 0x800F, 0x80FF, 0x887F, 0x987F, 0xFC3F, 0xFC3F, 0xFE3F};
constexpr uint16_t ArrowCursor[16] = {0x0000, 0x2000, 0x3000, 0x3800, 0x3C00, 0x3E00, 0x3F00, 0x3F80,
                                      0x3FC0, 0x3E00, 0x3600, 0x2300, 0x0300, 0x0180, 0x0180, 0x0000};
constexpr uint16_t ArrowHotX = 2;  // driver units: pixel column 1
constexpr uint16_t ArrowHotY = 0;

struct ButtonRecord {
    uint16_t presses, releases;   // counts since the last service 5 / 6 for this button
    uint16_t pressX, pressY;      // position of the last press
    uint16_t releaseX, releaseY;  // position of the last release
};

bool Present = true;              // false with --no-mouse: the reset answers AX = 0
int ShowCount = -1;               // 0 visible, negative hidden; never above 0
uint16_t PosX = 320, PosY = 100;  // pointer position, driver units
uint16_t ButtonMask = 0;          // bit 0 left, bit 1 right, bit 2 middle
ButtonRecord Records[Buttons];    // per button
int16_t WheelCount = 0;           // notches since the last read, positive towards the user
uint16_t WheelX = 0, WheelY = 0;  // position of the last wheel movement
uint16_t HotX = ArrowHotX;        // hot spot, BX and CX of service 9
uint16_t HotY = ArrowHotY;
uint16_t ScreenMask[16];  // installed pointer, top row first, bit 15 leftmost
uint16_t CursorMask[16];

void InstallArrow() {
    std::memcpy(ScreenMask, ArrowScreen, sizeof ScreenMask);
    std::memcpy(CursorMask, ArrowCursor, sizeof CursorMask);
    HotX = ArrowHotX;
    HotY = ArrowHotY;
}

// Service 0: centre, hide, default arrow, no button records.
void Reset(Regs& r) {
    if (!Present) {
        r.ax = 0;
        r.bx = 0;
        return;
    }
    PosX = (MaxX + 1) / 2;
    PosY = (MaxY + 1) / 2;
    ShowCount = -1;
    std::memset(Records, 0, sizeof Records);
    WheelCount = 0;
    InstallArrow();
    r.ax = 0xFFFF;
    r.bx = Buttons;
}

// The wheel's count as one signed byte, as BH of service 3 and AH of
// services 5 and 6 carry it.
uint8_t WheelByte() {
    return static_cast<uint8_t>(static_cast<int8_t>(std::clamp<int>(WheelCount, -128, 127)));
}

// Service 3: BL the buttons, BH the wheel's notches since the last read
// (0 when it did not move, so BX is the button mask alone).
void PositionAndButtons(Regs& r) {
    r.bx = static_cast<uint16_t>((ButtonMask & 0xFF) | (WheelByte() << 8));
    r.cx = PosX;
    r.dx = PosY;
    WheelCount = 0;
}

// Services 5 and 6: the record of button BX; reading clears the count. AH
// carries the wheel's count too; BX = WheelButton reads the wheel's own
// record: the count in BX (and read, cleared) and where it last moved.
void ButtonData(Regs& r, bool press) {
    uint16_t b = r.bx;
    r.ax = static_cast<uint16_t>(ButtonMask | (WheelByte() << 8));
    if (b == WheelButton) {
        r.bx = static_cast<uint16_t>(WheelCount), r.cx = WheelX, r.dx = WheelY;
        WheelCount = 0;
        return;
    }
    if (b >= Buttons) {
        r.bx = r.cx = r.dx = 0;
        return;
    }
    ButtonRecord& rec = Records[b];
    if (press) {
        r.bx = rec.presses, r.cx = rec.pressX, r.dx = rec.pressY;
        rec.presses = 0;
    } else {
        r.bx = rec.releases, r.cx = rec.releaseX, r.dx = rec.releaseY;
        rec.releases = 0;
    }
}

void DefineShape(const Regs& r) {
    HotX = r.bx;
    HotY = r.cx;
    if (!r.esdx) return;
    std::memcpy(ScreenMask, r.esdx, sizeof ScreenMask);
    std::memcpy(CursorMask, r.esdx + 16, sizeof CursorMask);
}

}  // namespace

void Int33(Regs& r) {
    if (!Present && r.ax != 0) return;  // no driver: the interrupt changes nothing
    switch (r.ax) {
        case 0:
            Reset(r);
            break;
        case 1:
            if (ShowCount < 0) ++ShowCount;
            break;
        case 2:
            --ShowCount;
            break;
        case 3:
            PositionAndButtons(r);
            break;
        case 5:
            ButtonData(r, true);
            break;
        case 6:
            ButtonData(r, false);
            break;
        case 9:
            DefineShape(r);
            break;
        case 0x11:  // the wheel extension is here, and the mouse has a wheel
            r.ax = WheelSignature;
            r.bx = 0;
            r.cx = WheelCapable;
            break;
        default:
            break;  // services this system does not use
    }
}

bool PointerVisible() {
    return Present && ShowCount == 0;
}

void EnableDriver(bool present) {
    Present = present;
    ShowCount = -1;
    ButtonMask = 0;
    std::memset(Records, 0, sizeof Records);
    WheelCount = 0;
    InstallArrow();
}

void SetHostPosition(int x640, int y200) {
    PosX = static_cast<uint16_t>(std::clamp(x640, 0, int{MaxX}));
    PosY = static_cast<uint16_t>(std::clamp(y200, 0, int{MaxY}));
}

void SetHostButton(int button, bool down) {
    SetHostButton(button, down, PosX, PosY);
}

void SetHostButton(int button, bool down, int x640, int y200) {
    if (button < 0 || button >= Buttons) return;
    const uint16_t x = static_cast<uint16_t>(std::clamp(x640, 0, int{MaxX}));
    const uint16_t y = static_cast<uint16_t>(std::clamp(y200, 0, int{MaxY}));
    uint16_t bit = static_cast<uint16_t>(1u << button);
    if (((ButtonMask & bit) != 0) == down) return;  // no change, no record
    ButtonRecord& rec = Records[button];
    if (down) {
        ButtonMask |= bit;
        ++rec.presses;
        rec.pressX = x, rec.pressY = y;
    } else {
        ButtonMask &= static_cast<uint16_t>(~bit);
        ++rec.releases;
        rec.releaseX = x, rec.releaseY = y;
    }
}

void AddHostWheel(int notches) {
    WheelCount = static_cast<int16_t>(std::clamp(WheelCount + notches, -32767, 32767));
    WheelX = PosX, WheelY = PosY;
}

uint16_t HostX() {
    return PosX;
}
uint16_t HostY() {
    return PosY;
}

PointerLook GetPointerLook() {
    PointerLook look{};
    if (!PointerVisible()) return look;
    look.visible = true;
    // The hot spot's column is in driver units, two to a pixel.
    look.left = static_cast<int16_t>(PosX / 2 - static_cast<int16_t>(HotX) / 2);
    look.top = static_cast<int16_t>(PosY - static_cast<int16_t>(HotY));
    std::memcpy(look.screenMask, ScreenMask, sizeof look.screenMask);
    std::memcpy(look.cursorMask, CursorMask, sizeof look.cursorMask);
    return look;
}

void ComposePointer(const uint8_t* screen, uint8_t* out) {
    std::memcpy(out, screen, 320 * 200);
    const PointerLook look = GetPointerLook();
    if (!look.visible) return;
    for (int row = 0; row < 16; ++row) {
        int y = look.top + row;
        if (y < 0 || y >= 200) continue;
        for (int col = 0; col < 16; ++col) {
            int x = look.left + col;
            if (x < 0 || x >= 320) continue;
            uint16_t bit = static_cast<uint16_t>(0x8000u >> col);
            uint8_t& px = out[y * 320 + x];
            uint8_t v = (look.screenMask[row] & bit) ? px : 0;
            if (look.cursorMask[row] & bit) v ^= PointerColour;
            px = v;
        }
    }
}

DriverState GetDriverState() {
    DriverState s{};
    s.present = Present;
    s.showCount = ShowCount;
    s.hotX = HotX;
    s.hotY = HotY;
    std::memcpy(s.screenMask, ScreenMask, sizeof s.screenMask);
    std::memcpy(s.cursorMask, CursorMask, sizeof s.cursorMask);
    return s;
}

}  // namespace mousedrv
