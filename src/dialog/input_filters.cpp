#include "dialog/configuration.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "text/byte_text.h"

namespace snmpcfg {

namespace {

constexpr std::string_view kPortRange = "Number is 1 ~255";
constexpr std::string_view kPortDigits = "Character must be 0 to 9";
constexpr std::string_view kAddressForm = "Invalid IP Address!";
constexpr std::string_view kFirstGroupRange = "IP Address is 1~223";
constexpr std::string_view kGroupRange = "IP Address is 0~255";

// Only the ten ASCII digits count; the locale has no say.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Why the port text is refused, if it is. The port box takes 1 to 255 in at
// most three characters, leading zeros allowed; an empty box is accepted so
// that the user can clear it and type anew.
std::optional<std::string_view> FindPortFault(const std::string& text) {
    // The length goes first: any four characters are out of range, digits or not.
    if (text.size() > 3) return kPortRange;
    if (!std::all_of(text.begin(), text.end(), IsDigit)) return kPortDigits;
    if (text.empty()) return std::nullopt;
    const int port = TextToInt(text);
    if (port < 1 || port > 255) return kPortRange;
    return std::nullopt;
}

struct AddressFault {
    std::size_t at;
    std::string_view message;
};

// Where the address text first breaks the dotted form, if it does. Incomplete
// addresses ("10", "10.") pass: the text is checked while it is being set.
std::optional<AddressFault> FindAddressFault(const std::string& text) {
    std::size_t groupDigits = 0;
    int dots = 0;
    bool afterDigit = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (IsDigit(c)) {
            afterDigit = true;
            if (++groupDigits > 3) return AddressFault{i, kAddressForm};
            const int group =
                TextToInt(std::string_view(text).substr(i + 1 - groupDigits, groupDigits));
            if (dots == 0 && (group < 1 || group > 223)) return AddressFault{i, kFirstGroupRange};
            if (dots > 0 && group > 255) return AddressFault{i, kGroupRange};
        } else if (c == '.' && afterDigit) {
            afterDigit = false;
            groupDigits = 0;
            if (++dots > 3) return AddressFault{i, kAddressForm};
        } else {
            return AddressFault{i, kAddressForm};
        }
    }
    return std::nullopt;
}

}  // namespace

void TConfigForm::ED_PortChange(EditBox& Sender) {
    StatusBar1.Panels[kPortPanel].Text.clear();
    const std::optional<std::string_view> fault = FindPortFault(Sender.Text());
    if (!fault) {
        Sender.CommitText();
        return;
    }
    Sender.RevertEdit();
    StatusBar1.Panels[kPortPanel].Text = *fault;
}

void TConfigForm::ED_IPChange(EditBox& Sender) {
    const std::optional<AddressFault> fault = FindAddressFault(Sender.Text());
    if (!fault) {
        Sender.CommitText();
        StatusBar1.Panels[kAddressPanel].Text.clear();
        return;
    }
    // A text set by the program has nothing to undo, so it stays in the box;
    // the caret then points at the offending character.
    Sender.RevertEdit();
    Sender.SetSelStart(fault->at);
    StatusBar1.Panels[kAddressPanel].Text = fault->message;
}

}  // namespace snmpcfg
