#pragma once
// The keys pressed while a screen reader's modifier key is held, on X11.
//
// A screen reader takes its commands from the key events that Qt hands it
// before the window gets them, and Qt hands a key on to the window when the
// screen reader has not answered for it within a tenth of a second, as on a
// busy machine. The modifier key (Insert, keypad Insert, or Caps Lock) is no
// modifier to the X server, so the event of a key pressed with it does not
// tell, and by the time a late key reaches the window the modifier may be up
// again. So the keys are followed as the X server delivers them, and a press
// made while a modifier key is down carries a mark in its own X state, in a
// bit that X leaves unused. Qt keeps that state with the key event, also in
// the copy that it hands on after asking the screen reader.

#include <QAbstractNativeEventFilter>
#include <bitset>

class QKeyEvent;
struct xcb_connection_t;

namespace snmpcfg {

class ScreenReaderKeys : public QAbstractNativeEventFilter {
public:
    // Follows the keys on the application's X11 connection; on any other
    // platform it follows nothing and no press counts as made with the key.
    ScreenReaderKeys();

    // Whether the key was pressed while a screen reader's modifier key was down.
    bool PressedWithModifier(const QKeyEvent& press) const;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    // Which keys are down now and which key codes are modifier keys.
    void ReadKeyboard();

    xcb_connection_t* connection_ = nullptr;
    std::bitset<256> down_;       // by key code
    std::bitset<256> modifiers_;  // by key code
};

}  // namespace snmpcfg
