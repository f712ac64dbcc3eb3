#include "dialog/view/screen_reader_keys.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QKeyEvent>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace snmpcfg {

namespace {

// A key event's state holds the modifiers and buttons in bits 0 to 12 and,
// with XKB, the group in bits 13 and 14: bit 15 is nobody's.
constexpr std::uint16_t kModifierHeld = 0x8000;

// The keys that a screen reader takes as its modifier: Insert and keypad
// Insert in a desktop layout, Caps Lock or Shift Lock in a laptop layout.
constexpr std::array<xcb_keysym_t, 4> kModifierSymbols = {0xff63, 0xff9e, 0xffe5, 0xffe6};

template <typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

// Synthetic events (another client's SendEvent) tell nothing of the keyboard.
bool FromTheKeyboard(const xcb_generic_event_t& event) { return (event.response_type & 0x80) == 0; }

}  // namespace

ScreenReaderKeys::ScreenReaderKeys() {
    // The offscreen platform offers the same interface, with no connection.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (QGuiApplication::platformName() != QLatin1String("xcb") || x11 == nullptr) return;
    connection_ = x11->connection();
    if (connection_ == nullptr) return;
    ReadKeyboard();
    QCoreApplication::instance()->installNativeEventFilter(this);
}

bool ScreenReaderKeys::PressedWithModifier(const QKeyEvent& press) const {
    return connection_ != nullptr && (press.nativeModifiers() & kModifierHeld) != 0;
}

bool ScreenReaderKeys::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    const auto& event = *static_cast<xcb_generic_event_t*>(message);
    if (!FromTheKeyboard(event)) return false;
    switch (event.response_type) {
        case XCB_KEY_PRESS: {
            auto& press = *static_cast<xcb_key_press_event_t*>(message);
            if ((down_ & modifiers_).any()) press.state |= kModifierHeld;
            down_.set(press.detail);
            break;
        }
        case XCB_KEY_RELEASE:
            down_.reset(static_cast<xcb_key_release_event_t*>(message)->detail);
            break;
        // Keys went down and up while another window had the focus, or the
        // keyboard's map changed.
        case XCB_FOCUS_IN:
        case XCB_MAPPING_NOTIFY: ReadKeyboard(); break;
        default: break;
    }
    return false;
}

void ScreenReaderKeys::ReadKeyboard() {
    const xcb_setup_t& setup = *xcb_get_setup(connection_);
    const xcb_keycode_t first = setup.min_keycode;
    const auto codes = static_cast<std::uint8_t>(setup.max_keycode - first + 1);
    const auto mappingAsked = xcb_get_keyboard_mapping(connection_, first, codes);
    const auto keymapAsked = xcb_query_keymap(connection_);
    const Owned<xcb_get_keyboard_mapping_reply_t> mapping(
        xcb_get_keyboard_mapping_reply(connection_, mappingAsked, nullptr), &std::free);
    const Owned<xcb_query_keymap_reply_t> keymap(
        xcb_query_keymap_reply(connection_, keymapAsked, nullptr), &std::free);

    modifiers_.reset();
    if (mapping && mapping->keysyms_per_keycode > 0) {
        const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping.get());
        const int count = xcb_get_keyboard_mapping_keysyms_length(mapping.get());
        for (int i = 0; i < count; ++i) {
            if (std::ranges::find(kModifierSymbols, symbols[i]) != kModifierSymbols.end()) {
                modifiers_.set(first + i / mapping->keysyms_per_keycode);
            }
        }
    }
    down_.reset();
    if (keymap) {
        for (std::size_t code = 0; code < down_.size(); ++code) {
            down_[code] = ((keymap->keys[code / 8] >> (code % 8)) & 1) != 0;
        }
    }
}

}  // namespace snmpcfg
