// Drives the address and port filters with random texts, program writes and
// user edits, and checks what the boxes and the status panels may hold.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>

#include "dialog/configuration.h"
#include "support/fake_clock.h"

namespace {

using namespace snmpcfg;

class SilentHost : public FormHost {
public:
    void ShowMessage(const std::string&, const std::string&) override {}
    void CloseDialog() override {}
};

void Check(bool condition) {
    if (!condition) std::abort();
}

// What the port box may keep: empty, or 1 to 255 in at most three digits.
bool PortAccepted(const std::string& text) {
    if (text.size() > 3) return false;
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    return text.empty() || (std::stoi(text) >= 1 && std::stoi(text) <= 255);
}

const std::set<std::string> kPortPanels = {"", "Number is 1 ~255", "Character must be 0 to 9"};
const std::set<std::string> kAddressPanels = {"", "Invalid IP Address!", "IP Address is 1~223",
                                              "IP Address is 0~255"};

// Mostly texts of digits, dots and a few strays, so that near misses (256,
// 224.0.0.1, a fourth dot) come up often; otherwise any bytes.
std::string ConsumeText(FuzzedDataProvider& data, std::size_t maxLength) {
    static constexpr char kAlphabet[] = "0123456789012345..+- a\x00";
    if (data.ConsumeBool()) return data.ConsumeRandomLengthString(maxLength);
    const std::size_t length = data.ConsumeIntegralInRange<std::size_t>(0, maxLength);
    std::string text;
    for (std::size_t i = 0; i < length && data.remaining_bytes() > 0; ++i) {
        text += kAlphabet[data.ConsumeIntegralInRange<std::size_t>(0, sizeof kAlphabet - 2)];
    }
    return text;
}

void SetAddress(TConfigForm& form, FuzzedDataProvider& data) {
    const std::string text = ConsumeText(data, 20);
    form.ED_IP.SetText(text);
    // A program-set address stays whatever the filter thinks of it.
    Check(form.ED_IP.Text() == text);
    Check(!form.ED_IP.CanUndo());
    const std::string& panel = form.StatusBar1.Panels[0].Text;
    Check(kAddressPanels.count(panel) == 1);
    Check(panel.empty() ? form.ED_IP.SelStart() == 0 : form.ED_IP.SelStart() < text.size());
}

void SetPort(TConfigForm& form, FuzzedDataProvider& data) {
    const std::string text = ConsumeText(data, 6);
    form.ED_Port.SetText(text);
    Check(form.ED_Port.Text() == text);
    Check(!form.ED_Port.CanUndo());
    Check(kPortPanels.count(form.StatusBar1.Panels[1].Text) == 1);
}

// Numbers around the port's range, sometimes with leading zeros.
std::string ConsumePortText(FuzzedDataProvider& data) {
    if (data.ConsumeBool()) return ConsumeText(data, 5);
    const std::string zeros(data.ConsumeIntegralInRange<std::size_t>(0, 2), '0');
    return zeros + std::to_string(data.ConsumeIntegralInRange(0, 1000));
}

void TypeIntoPort(TConfigForm& form, FuzzedDataProvider& data) {
    const std::string before = form.ED_Port.Text();
    const std::string typed = ConsumePortText(data);
    const std::size_t start = data.ConsumeIntegralInRange<std::size_t>(0, typed.size());
    form.ED_Port.UserEdit(typed, start, typed.size());
    // An accepted edit stays; any other goes back to the text before it.
    Check(form.ED_Port.Text() == (PortAccepted(typed) ? typed : before));
    Check(!form.ED_Port.CanUndo());
    Check(form.ED_Port.SelStart() <= form.ED_Port.Text().size());
    const std::string& panel = form.StatusBar1.Panels[1].Text;
    Check(kPortPanels.count(panel) == 1);
    Check(typed == before || panel.empty() == PortAccepted(typed));
}

void TypeIntoAddress(TConfigForm& form, FuzzedDataProvider& data) {
    const std::string before = form.ED_IP.Text();
    form.ED_IP.UserEdit(data.ConsumeRandomLengthString(24), 0, 0);
    Check(form.ED_IP.Text() == before);  // the address box takes no input
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    FuzzedDataProvider data(bytes, size);
    DeviceSettings settings;
    StartupSwitches switches;
    SilentHost host;
    test::FakeClock clock;
    TConfigForm form(settings, switches, host, clock);
    form.FormCreate(form);
    while (data.remaining_bytes() > 0) {
        switch (data.ConsumeIntegralInRange(0, 3)) {
            case 0: SetAddress(form, data); break;
            case 1: SetPort(form, data); break;
            case 2: TypeIntoPort(form, data); break;
            default: TypeIntoAddress(form, data); break;
        }
    }
    return 0;
}
