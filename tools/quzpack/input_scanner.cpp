/*
 * Walks the command-line inputs into entries to store, named in UTF-16 with backslash separators.
 * ScanInputs feeds every input to one Scanner, so the exact-name and case-folded maps span all
 * inputs. AddInput resolves a path, AddItem recurses through ScanFolder for folders, and Add
 * appends each entry. Anything that cannot be read or stored throws PackError. Links back into an
 * ancestor folder, special files, case clashes and reserved names only add warnings.
 */
#include "input_scanner.hpp"

#include <algorithm>
#include <map>

#include "name_encoding.hpp"
#include "pack_error.hpp"
#include "packer_platform.hpp"

namespace {

class Scanner {
public:
    Scanner(const std::set<FileIdentity>& skip, ScanResult& result)
        : skip_(skip), result_(result) {}

    void AddInput(const std::string& input) {
        const std::string path = packer_platform::TrimSeparators(input);
        PathInfo st;
        std::string error;
        if (!packer_platform::QueryPath(path, st, error))
            throw PackError("cannot read " + input + ": " + error);
        // A top-level input in skip is an error, whereas inside a folder the same identity is
        // passed over silently.
        if (skip_.count(st.identity))
            throw PackError("the archive " + input + " would overwrite one of its inputs");

        const std::string last = packer_platform::LastComponent(path);
        // ".", ".." and roots have no usable name, so only their contents are stored, named
        // relative to them. The folder's own identity seeds ancestors so that links back to it are
        // caught.
        const bool contentsOnly = last == "." || last == ".." || packer_platform::IsRoot(path);
        if (contentsOnly) {
            if (!st.isFolder) throw PackError(input + " is not a folder");
            std::vector<FileIdentity> ancestors{st.identity};
            ScanFolder(path, std::u16string(), ancestors);
            return;
        }
        std::u16string name = ToWide(last, input);
        std::vector<FileIdentity> ancestors;
        AddItem(path, name, st, ancestors);
    }

private:
    static std::u16string ToWide(const std::string& component, const std::string& path) {
        std::u16string wide;
        if (!Utf8ToUtf16(component, wide))
            throw PackError("cannot store " + path + ": the name is not valid UTF-8");
        return wide;
    }

    void AddItem(const std::string& path, const std::u16string& name, const PathInfo& st,
                 std::vector<FileIdentity>& ancestors) {
        std::string reason = CheckStorableName(name);
        if (!reason.empty()) throw PackError("cannot store " + path + ": " + reason);
        if (st.isFolder) {
            const FileIdentity id = st.identity;
            // ancestors holds the folders on the current path, so a link to one of them is
            // reported instead of recursing forever. The identity is popped after the subtree, so
            // a folder reached by two separate paths is still scanned both times.
            if (std::find(ancestors.begin(), ancestors.end(), id) != ancestors.end()) {
                result_.warnings.push_back(path + ": link back into its own folder, not followed");
                return;
            }
            ancestors.push_back(id);
            ScanFolder(path, name + u"\\", ancestors);
            ancestors.pop_back();
            // Added after ScanFolder, so a folder's entry follows all of its contents in
            // result_.entries.
            Add(path, name, st, true);
        } else if (st.isRegularFile) {
            result_.inputFiles.insert(st.identity);
            Add(path, name, st, false);
        } else {
            result_.warnings.push_back(path + ": not a regular file or folder, skipped");
        }
    }

    void ScanFolder(const std::string& path, const std::u16string& prefix,
                    std::vector<FileIdentity>& ancestors) {
        std::vector<std::string> names;
        std::string error;
        if (!packer_platform::ListFolder(path, names, error))
            throw PackError("cannot read " + path + ": " + error);
        // Sorting makes the entry order independent of the order in which the platform lists the
        // folder.
        std::sort(names.begin(), names.end());

        for (const std::string& child : names) {
            const std::string childPath = packer_platform::Join(path, child);
            PathInfo st;
            if (!packer_platform::QueryPath(childPath, st, error))
                throw PackError("cannot read " + childPath + ": " + error);
            if (skip_.count(st.identity)) continue;  // the archive being replaced
            AddItem(childPath, prefix + ToWide(child, childPath), st, ancestors);
        }
    }

    void Add(const std::string& path, const std::u16string& name, const PathInfo& st, bool folder) {
        // Exact names must be unique across all inputs: inputs x/a and y/a would both be stored as
        // a, which throws.
        auto known = names_.find(name);
        if (known != names_.end())
            throw PackError(path + " and " + known->second +
                            " would be stored under the same name " + Utf16ToUtf8(name));
        names_.emplace(name, path);

        InputEntry entry;
        entry.diskPath = path;
        entry.archiveName = name;
        entry.isFolder = folder;
        entry.size = folder ? 0 : st.size;
        entry.mtimeSeconds = st.modified.seconds;
        entry.mtimeNanoseconds = st.modified.nanoseconds;
        entry.created = st.created;
        entry.accessed = st.accessed;
        entry.readOnly = !folder && st.readOnly;
        entry.archiveBit = st.archiveBit;
        result_.entries.push_back(entry);

        // Only ASCII A-Z are folded, so "Docs" and "docs" both map to "docs", while letters
        // outside ASCII are compared as they are.
        std::u16string lower = name;
        for (char16_t& u : lower)
            if (u >= u'A' && u <= u'Z') u = static_cast<char16_t>(u + 32);
        auto folded = folded_.find(lower);
        if (folded != folded_.end() && folded->second != path)
            result_.warnings.push_back(path + " and " + folded->second +
                                       " differ only in letter case; one replaces the other on "
                                       "systems that ignore case");
        folded_.emplace(lower, path);

        // Only the last component is checked, with its first six characters lower-cased, so
        // a\__QUZ_x warns too.
        size_t slash = name.rfind(u'\\');
        std::u16string last = slash == std::u16string::npos ? name : name.substr(slash + 1);
        if (last.size() >= 6) {
            std::u16string head = last.substr(0, 6);
            for (char16_t& u : head)
                if (u >= u'A' && u <= u'Z') u = static_cast<char16_t>(u + 32);
            if (head == u"__quz_")
                result_.warnings.push_back(path +
                                           ": names beginning with __quz_ are not extracted "
                                           "by the self-extractor");
        }
    }

    const std::set<FileIdentity>& skip_;
    ScanResult& result_;
    std::map<std::u16string, std::string> names_;
    std::map<std::u16string, std::string> folded_;
};

}  // namespace

bool IdentityOf(const std::string& path, FileIdentity& identity) {
    PathInfo info;
    std::string error;
    if (!packer_platform::QueryPath(path, info, error)) return false;
    // On failure identity is left unchanged.
    identity = info.identity;
    return true;
}

ScanResult ScanInputs(const std::vector<std::string>& inputs, const std::set<FileIdentity>& skip) {
    ScanResult result;
    Scanner scanner(skip, result);
    for (const std::string& input : inputs) scanner.AddInput(input);
    return result;
}
