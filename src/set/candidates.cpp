#include "set/candidates.h"

#include <optional>
#include <string_view>
#include <tuple>

#include "fleet/agent_plan.h"
#include "fleet/device_options.h"
#include "fleet/output_text.h"
#include "set/own_file.h"
#include "settings/ini/ini_text.h"
#include "settings/record/settings_text.h"

namespace snmpcfg::set {

namespace {

// A file of a few candidates is small; a larger one is not what it claims to be.
constexpr std::size_t kMaxCandidatesFileSize = 1024 * 1024;

using Refusal = std::optional<std::string>;

std::string Quoted(std::string_view text) { return "\"" + fleet::Printable(text) + "\""; }

const SettingsKey* KeyNamed(std::string_view name) {
    for (const SettingsKey& key : kSettingsKeys) {
        if (ini::SameName(key.name, name)) return &key;
    }
    return nullptr;
}

template <typename Code, std::size_t N>
Refusal Coded(std::optional<Code>& field, const std::array<Choice<Code>, N>& table,
              std::string_view key, const std::string& value) {
    field = CodeOfText(table, value);
    if (field) return std::nullopt;
    return std::string(key) + " takes " + CodeList(table) + ", not " + Quoted(value);
}

// Sets the change that `key` makes; why it cannot, for a key that no
// candidate may set or a value that the record cannot hold.
Refusal SetKey(const SettingsKey& key, const std::string& value, Changes& c) {
    const auto field = key.field;
    if (field == &DeviceSettings::Version)
        return Coded(c.version, kVersionChoices, key.name, value);
    if (field == &DeviceSettings::AuthProtocol)
        return Coded(c.authProtocol, kAuthProtocolChoices, key.name, value);
    if (field == &DeviceSettings::PrivProtocol)
        return Coded(c.privProtocol, kPrivProtocolChoices, key.name, value);
    if (field == &DeviceSettings::AgentPort) {
        const std::optional<int> port = fleet::NumberIn(std::string_view(value), 1, 65535);
        if (!port) return "AgentPort takes a number from 1 to 65535, not " + Quoted(value);
        c.port = std::to_string(*port);
        return std::nullopt;
    }
    if (field == &DeviceSettings::ContextEngineID) {
        const auto bytes = fleet::ContextEngineIdBytes(value);
        if (const auto* bad = std::get_if<fleet::Unusable>(&bytes))
            return "ContextEngineID: " + bad->reason;
        c.contextEngineId = value;
        return std::nullopt;
    }
    std::optional<std::string>* text = nullptr;
    if (field == &DeviceSettings::SecurityName) text = &c.user;
    if (field == &DeviceSettings::ContextName) text = &c.contextName;
    for (const SecretKind& kind : kSecrets) {
        if (kind.key == field) text = &c.secrets[static_cast<std::size_t>(kind.secret)];
    }
    if (text != nullptr) {
        *text = value;
        return std::nullopt;
    }
    switch (key.role) {
        case KeyRole::Derived: return std::string(key.name) + " follows from the protocols";
        case KeyRole::Stamp: return std::string(key.name) + " is set by every save";
        case KeyRole::Setting:
        case KeyRole::Secret: break;
    }
    if (field == &DeviceSettings::AgentIP) return "AgentIP names the device";
    return "no candidate may set " + std::string(key.name);
}

// The key that a candidate and the command line both set, if any.
Refusal SetByBoth(const Changes& c, const Changes& common) {
    Refusal both;
    ForEachField(c, common, [&](const auto& mine, const auto& theirs, std::string_view key) {
        if (!both && mine && theirs) both = std::string(key);
    });
    return both;
}

// Why a line of the file is refused.
struct LineRefusal {
    std::size_t line;
    std::string why;
};

class CandidatesText {
public:
    explicit CandidatesText(const Changes& common) : common_(common) {}

    // Why the line is refused, if it is.
    std::optional<LineRefusal> Take(const ini::TextLine& line) {
        Refusal refused;
        switch (line.kind) {
            case ini::TextLine::Kind::Section:
                if (auto last = Close()) return last;
                refused = Section(line);
                break;
            case ini::TextLine::Kind::Key: refused = Key(line); break;
            case ini::TextLine::Kind::Plain: refused = Plain(line); break;
        }
        if (!refused) return std::nullopt;
        return LineRefusal{line.number, std::move(*refused)};
    }

    // Why the last candidate is refused, if it is, once every line is taken.
    std::optional<LineRefusal> Finish() { return Close(); }

    std::vector<Candidate> candidates;

private:
    // Blank lines and comments are let be.
    static Refusal Plain(const ini::TextLine& line) {
        const std::string_view text = ini::TrimBlanks(line.bytes);
        if (text.empty() || text.front() == ';' || text.front() == '#') return std::nullopt;
        return "neither a candidate's header nor a key";
    }

    Refusal Section(const ini::TextLine& line) {
        if (line.name.empty()) return "a candidate without a name";
        for (const Candidate& other : candidates) {
            if (ini::SameName(other.name, line.name))
                return "candidate " + Quoted(line.name) + " is given twice";
        }
        candidates.push_back({std::string(line.name), {}});
        keys_.clear();
        header_ = line.number;
        return std::nullopt;
    }

    Refusal Key(const ini::TextLine& line) {
        if (candidates.empty()) return "a key before the first candidate's header";
        const std::string where = "candidate " + Quoted(candidates.back().name) + ": ";
        const SettingsKey* key = KeyNamed(line.name);
        if (key == nullptr) return where + Quoted(line.name) + " is not a key of the settings file";
        for (const SettingsKey* seen : keys_) {
            if (seen == key) return where + std::string(key->name) + " is given twice";
        }
        keys_.push_back(key);
        // Blanks and tabs around the value belong to the line; every other
        // byte is the value, which must be saved and read back as it is.
        if (auto unkept = UnkeptValue(line.valueBytes))
            return where + std::string(key->name) + " is refused: " + *unkept;
        if (auto refused = SetKey(*key, std::string(line.valueBytes), candidates.back().changes))
            return where + *refused;
        return std::nullopt;
    }

    // The candidate whose lines end here, refused at its header.
    std::optional<LineRefusal> Close() {
        if (candidates.empty()) return std::nullopt;
        Candidate& last = candidates.back();
        const std::string name = "candidate " + Quoted(last.name);
        if (last.changes.Empty()) return LineRefusal{header_, name + " sets nothing"};
        if (auto both = SetByBoth(last.changes, common_))
            return LineRefusal{header_,
                               name + " sets " + *both + ", which the command line changes too"};
        return std::nullopt;
    }

    const Changes& common_;
    std::vector<const SettingsKey*> keys_;  // of the last candidate
    std::size_t header_ = 0;
};

}  // namespace

std::variant<std::vector<Candidate>, std::string> ReadCandidates(const std::string& path,
                                                                 const Changes& common) {
    const std::string file = "candidates file " + fleet::Printable(path);
    std::string bytes;
    if (auto unread = ReadOwnFile(path, kMaxCandidatesFileSize, bytes))
        return file + ": " + unread->why;
    CandidatesText text(common);
    std::optional<LineRefusal> refused;
    for (const ini::TextLine& line : ini::LinesOf(bytes)) {
        if ((refused = text.Take(line))) break;
    }
    if (!refused) refused = text.Finish();
    if (refused) return file + ", line " + std::to_string(refused->line) + ": " + refused->why;
    if (text.candidates.empty()) return file + " holds no candidate";
    return std::move(text.candidates);
}

void AddCommonChanges(std::vector<Candidate>& candidates, const Changes& common) {
    for (Candidate& candidate : candidates) {
        ForEachField(candidate.changes, common,
                     [](auto& mine, const auto& theirs, std::string_view) {
                         if (!mine) mine = theirs;
                     });
    }
}

}  // namespace snmpcfg::set
