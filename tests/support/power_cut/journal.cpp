/*
 * Applies each change to the live tree at once and also logs it, with its index filed under the
 * file or folder whose flush would make it durable. A flush marks those log entries, and a power
 * cut replays the log from the starting tree, leaving out unmarked changes unless the seed keeps
 * them. Replay and live use share Apply, so it has to cope with changes whose forerunners were
 * dropped.
 */
#include "support/power_cut/journal.h"

#include <random>

namespace power_cut {

namespace {

// Creates the node when its Add was dropped but a later write survived; the bytes then sit in a
// node that no name leads to.
Node& NodeOf(Tree& tree, NodeId id, Kind kind) {
    auto [node, made] = tree.nodes.try_emplace(id);
    if (made) node->second.kind = kind;
    return node->second;
}

void Write(Tree& tree, const Change& change) {
    std::string& bytes = NodeOf(tree, change.node, Kind::File).bytes;
    const std::size_t end = static_cast<std::size_t>(change.offset) + change.bytes.size();
    // A write past the end fills the gap with zeros: 3 bytes at offset 5 of an empty file make it
    // 8 long.
    if (bytes.size() < end) bytes.resize(end, '\0');
    bytes.replace(static_cast<std::size_t>(change.offset), change.bytes.size(), change.bytes);
}

std::map<std::string, NodeId>* EntriesOf(Tree& tree, NodeId folder) {
    const auto node = tree.nodes.find(folder);
    return node == tree.nodes.end() ? nullptr : &node->second.entries;
}

void Rename(Tree& tree, const Change& change) {
    auto* from = EntriesOf(tree, change.folder);
    auto* to = EntriesOf(tree, change.toFolder);
    if (!from || !to) return;
    const auto entry = from->find(change.name);
    if (entry == from->end()) return;
    const NodeId node = entry->second;
    // The node number is copied out before this because erasing invalidates the iterator. An entry
    // already under the target name is replaced, while its node stays in the tree.
    from->erase(entry);
    (*to)[change.toName] = node;
}

}  // namespace

void Apply(Tree& tree, const Change& change) {
    using What = Change::What;
    switch (change.what) {
        case What::Write: return Write(tree, change);
        case What::Truncate:
            return NodeOf(tree, change.node, Kind::File)
                .bytes.resize(static_cast<std::size_t>(change.offset), '\0');
        case What::Add: {
            // An existing node keeps its kind and bytes, which is how a hard link adds a second
            // name.
            Node& node = NodeOf(tree, change.node, change.kind);
            if (change.kind == Kind::Link) node.bytes = change.bytes;
            if (auto* entries = EntriesOf(tree, change.folder))
                (*entries)[change.name] = change.node;
            return;
        }
        case What::Remove:
            if (auto* entries = EntriesOf(tree, change.folder)) entries->erase(change.name);
            return;
        case What::Rename: return Rename(tree, change);
    }
}

void Journal::Record(Change change) {
    Apply(live_, change);
    const std::size_t at = log_.size();
    using What = Change::What;
    if (change.what == What::Write || change.what == What::Truncate) {
        unflushedData_[change.node].push_back(at);
    } else {
        // A rename between folders is filed under both, so flushing either one makes the whole
        // rename durable and it is never half kept.
        unflushedNames_[change.folder].push_back(at);
        if (change.what == What::Rename && change.toFolder != change.folder)
            unflushedNames_[change.toFolder].push_back(at);
    }
    log_.push_back(std::move(change));
}

void Journal::FileFlushed(NodeId file) {
    // The stored indices stay valid because the log only grows.
    for (const std::size_t at : unflushedData_[file]) log_[at].durable = true;
    unflushedData_.erase(file);
}

void Journal::FolderFlushed(NodeId folder) {
    for (const std::size_t at : unflushedNames_[folder]) log_[at].durable = true;
    unflushedNames_.erase(folder);
}

Rewound Journal::AfterPowerCut(std::optional<unsigned> keepSeed) const {
    Rewound rewound{start_, 0, 0};
    std::mt19937 random(keepSeed.value_or(0));
    std::bernoulli_distribution keep(0.5);
    for (const Change& change : log_) {
        if (!change.durable) {
            // Durable changes draw no random number, so the outcome depends on the seed and on the
            // order of the changes still unflushed.
            const bool survives = keepSeed && keep(random);
            ++(survives ? rewound.kept : rewound.dropped);
            if (!survives) continue;
        }
        Apply(rewound.tree, change);
    }
    return rewound;
}

}  // namespace power_cut
