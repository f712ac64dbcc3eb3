#pragma once
// Base of every control of the field model and of the form: what an event
// handler receives as its sender.

namespace snmpcfg {

class Control {
public:
    Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

protected:
    ~Control() = default;
};

}  // namespace snmpcfg
