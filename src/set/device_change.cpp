#include "set/device_change.h"

#include <optional>
#include <vector>

#include "dialog/configuration.h"
#include "dialog/form_host.h"
#include "dialog/startup_switches.h"
#include "dialog/stored_choice.h"
#include "text/byte_text.h"

namespace snmpcfg::set {

namespace {

// Takes what the form shows and saves instead of showing and saving it.
class RecordingHost : public FormHost {
public:
    void ShowMessage(const std::string& text, const std::string& reason) override {
        if (message.empty()) message = reason.empty() ? text : text + " " + reason;
    }
    void CloseDialog() override {}
    void SaveRecord(const DeviceSettings& settings, const std::string& path) override {
        saved = settings;
        savedPath = path;
    }

    std::string message;  // the first message box's text
    std::optional<DeviceSettings> saved;
    std::string savedPath;
};

// Why the form would not take a change: its box or list is disabled, as the
// dialog shows it for this version and these protocols.
std::string Unavailable(const TConfigForm& form, std::string_view option, bool v3Field) {
    const int position = form.RG_SNMPProtoclVersion.ItemIndex();
    // No version selected shows the fields of SNMPv1.
    const SnmpVersion version = ChoiceAt(kVersionChoices, position, SnmpVersion::V1);
    const bool v3 = version == SnmpVersion::V3;
    if (v3Field != v3) {
        const auto shown = static_cast<std::size_t>(PositionOf(kVersionChoices, version));
        return std::string(option) + " is not used by " + std::string(kVersionChoices[shown].text);
    }
    if (option == KindOf(Secret::PrivPassword).option)
        return std::string(option) + " needs a privacy protocol";
    return std::string(option) + " needs an authentication protocol";
}

// The changes, in the order in which a user makes them in the dialog: the
// version first, which enables its fields, then the protocols, which enable
// theirs, then the texts. A change that the form does not take refuses the device.
std::optional<std::string> Apply(TConfigForm& form, const Changes& c) {
    if (c.version) form.RG_SNMPProtoclVersion.UserSelect(PositionOf(kVersionChoices, *c.version));
    const auto pick = [&](DropDownList& list, std::optional<int> position,
                          std::string_view option) -> std::optional<std::string> {
        if (!position || list.ItemIndex() == *position) return std::nullopt;
        list.UserPick(*position);
        if (list.ItemIndex() != *position) return Unavailable(form, option, true);
        return std::nullopt;
    };
    const auto positionIn = [](const auto& table, const auto& code) -> std::optional<int> {
        if (!code) return std::nullopt;
        return PositionOf(table, *code);
    };
    if (auto refused = pick(form.CB_AuthProtocol, positionIn(kAuthProtocolChoices, c.authProtocol),
                            "--auth-protocol"))
        return refused;
    if (auto refused = pick(form.CB_PrivProtocol, positionIn(kPrivProtocolChoices, c.privProtocol),
                            "--priv-protocol"))
        return refused;
    // The port box takes 1 to 255 from the keyboard; the file holds any port,
    // so the port is written as the program writes it, which the box keeps.
    if (c.port) form.ED_Port.SetText(*c.port);
    if (c.user && form.CB_UserName.Text() != *c.user) {
        form.CB_UserName.UserEdit(*c.user);
        if (form.CB_UserName.Text() != *c.user) return Unavailable(form, "--user", true);
    }
    struct Box {
        EditBox& box;
        const std::optional<std::string>& text;
        std::string_view option;
        bool v3Field;
    };
    std::vector<Box> boxes = {
        {form.ED_ContextID, c.contextEngineId, "--context-engine-id", true},
        {form.ED_ContextName, c.contextName, "--context-name", true},
    };
    for (const SecretKind& kind : kSecrets)
        boxes.push_back({form.*kind.box, c.secrets[static_cast<std::size_t>(kind.secret)],
                         kind.option, kind.v3});
    for (const Box& b : boxes) {
        if (!b.text || b.box.Text() == *b.text) continue;
        b.box.UserEdit(*b.text, 0, b.text->size());
        if (b.box.Text() != *b.text) return Unavailable(form, b.option, b.v3Field);
    }
    return std::nullopt;
}

std::vector<KeyChange> Differences(const DeviceSettings& before, const DeviceSettings& after) {
    std::vector<KeyChange> keys;
    for (const SettingsKey& key : kSettingsKeys) {
        const std::string& old = before.*key.field;
        const std::string& now = after.*key.field;
        if (key.role == KeyRole::Stamp || old == now) continue;
        if (key.role == KeyRole::Secret) {
            keys.push_back({key.name, true, {}, {}});
        } else {
            keys.push_back({key.name, false, old, now});
        }
    }
    return keys;
}

// Which coded key keeps the form from taking the record, in the form's
// words beside the key's name; empty when each holds a number.
std::string UnreadableKey(const DeviceSettings& stored) {
    for (const SettingsKey& key : kSettingsKeys) {
        const std::string& value = stored.*key.field;
        if (!key.coded) continue;
        if (value.empty()) return " (" + std::string(key.name) + " is missing or empty)";
        try {
            static_cast<void>(TextToInt(value));
        } catch (const ConvertError&) {
            return " (" + std::string(key.name) + " is not a whole number)";
        }
    }
    return {};
}

DeviceChange Refused(std::string reason) {
    DeviceChange change;
    change.reason = std::move(reason);
    return change;
}

}  // namespace

DeviceChange ChangeDevice(const DeviceSettings& stored, const std::string& folder,
                          const std::string& address, const Changes& changes, const Clock& clock) {
    DeviceSettings settings = stored;
    // As the dialog starts for this device: its address, no "/W", this folder.
    const StartupSwitches switches{address, {}, {}, folder};
    RecordingHost host;
    TConfigForm form(settings, switches, host, clock);
    form.FormCreate(form);
    // A record that the form cannot take in whole is not saved half taken.
    if (!host.message.empty()) return Refused(host.message + UnreadableKey(stored));
    if (auto refused = Apply(form, changes)) return Refused(*refused);
    form.BitBtn1Click(form);
    if (!host.saved) return Refused(host.message);
    if (host.savedPath != SettingsFilePath(folder, address)) {
        return Refused("the file holds another device's address, " + host.saved->AgentIP);
    }
    DeviceChange change;
    change.addressComplaint = form.StatusBar1.Panels[TConfigForm::kAddressPanel].Text;
    change.keys = Differences(stored, *host.saved);
    change.outcome =
        change.keys.empty() ? DeviceChange::Outcome::AlreadySet : DeviceChange::Outcome::Changed;
    if (change.outcome == DeviceChange::Outcome::Changed) change.record = std::move(*host.saved);
    return change;
}

}  // namespace snmpcfg::set
