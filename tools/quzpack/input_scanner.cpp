#include "input_scanner.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#include "name_encoding.hpp"
#include "pack_error.hpp"

namespace {

class Scanner {
public:
    Scanner(const std::set<FileIdentity>& skip, ScanResult& result) : skip_(skip), result_(result) {}

    void AddInput(const std::string& input) {
        std::string path = input;
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        struct stat st;
        if (stat(path.c_str(), &st) != 0)
            throw PackError("cannot read " + input + ": " + std::strerror(errno));
        if (skip_.count(Identity(st)))
            throw PackError("the archive " + input + " would overwrite one of its inputs");

        std::string last = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
        const bool contentsOnly = last == "." || last == ".." || path == "/";
        if (contentsOnly) {
            if (!S_ISDIR(st.st_mode)) throw PackError(input + " is not a folder");
            std::vector<FileIdentity> ancestors{Identity(st)};
            ScanFolder(path, std::u16string(), ancestors);
            return;
        }
        std::u16string name = ToWide(last, input);
        std::vector<FileIdentity> ancestors;
        AddItem(path, name, st, ancestors);
    }

private:
    static FileIdentity Identity(const struct stat& st) {
        return FileIdentity(static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino));
    }

    static std::u16string ToWide(const std::string& component, const std::string& path) {
        std::u16string wide;
        if (!Utf8ToUtf16(component, wide))
            throw PackError("cannot store " + path + ": the name is not valid UTF-8");
        return wide;
    }

    void AddItem(const std::string& path, const std::u16string& name, const struct stat& st,
                 std::vector<FileIdentity>& ancestors) {
        std::string reason = CheckStorableName(name);
        if (!reason.empty()) throw PackError("cannot store " + path + ": " + reason);
        if (S_ISDIR(st.st_mode)) {
            FileIdentity id = Identity(st);
            if (std::find(ancestors.begin(), ancestors.end(), id) != ancestors.end()) {
                result_.warnings.push_back(path + ": link back into its own folder, not followed");
                return;
            }
            ancestors.push_back(id);
            ScanFolder(path, name + u"\\", ancestors);
            ancestors.pop_back();
            Add(path, name, st, true);
        } else if (S_ISREG(st.st_mode)) {
            result_.inputFiles.insert(Identity(st));
            Add(path, name, st, false);
        } else {
            result_.warnings.push_back(path + ": not a regular file or folder, skipped");
        }
    }

    void ScanFolder(const std::string& path, const std::u16string& prefix,
                    std::vector<FileIdentity>& ancestors) {
        DIR* dir = opendir(path.c_str());
        if (dir == nullptr) throw PackError("cannot read " + path + ": " + std::strerror(errno));
        std::vector<std::string> names;
        errno = 0;
        while (struct dirent* item = readdir(dir)) {
            if (std::strcmp(item->d_name, ".") == 0 || std::strcmp(item->d_name, "..") == 0) continue;
            names.push_back(item->d_name);
        }
        int readError = errno;
        closedir(dir);
        if (readError != 0) throw PackError("cannot read " + path + ": " + std::strerror(readError));
        std::sort(names.begin(), names.end());

        const std::string base = path == "/" ? "/" : path + "/";
        for (const std::string& child : names) {
            std::string childPath = base + child;
            struct stat st;
            if (stat(childPath.c_str(), &st) != 0)
                throw PackError("cannot read " + childPath + ": " + std::strerror(errno));
            if (skip_.count(Identity(st))) continue;  // the archive being replaced
            AddItem(childPath, prefix + ToWide(child, childPath), st, ancestors);
        }
    }

    void Add(const std::string& path, const std::u16string& name, const struct stat& st, bool folder) {
        auto known = names_.find(name);
        if (known != names_.end())
            throw PackError(path + " and " + known->second + " would be stored under the same name " +
                            Utf16ToUtf8(name));
        names_.emplace(name, path);

        InputEntry entry;
        entry.diskPath = path;
        entry.archiveName = name;
        entry.isFolder = folder;
        entry.size = folder ? 0 : static_cast<uint64_t>(st.st_size);
        entry.mtimeSeconds = st.st_mtim.tv_sec;
        entry.mtimeNanoseconds = static_cast<uint32_t>(st.st_mtim.tv_nsec);
        entry.readOnly = !folder && (st.st_mode & S_IWUSR) == 0;
        result_.entries.push_back(entry);

        std::u16string lower = name;
        for (char16_t& u : lower)
            if (u >= u'A' && u <= u'Z') u = static_cast<char16_t>(u + 32);
        auto folded = folded_.find(lower);
        if (folded != folded_.end() && folded->second != path)
            result_.warnings.push_back(path + " and " + folded->second +
                                       " differ only in letter case; one replaces the other on "
                                       "systems that ignore case");
        folded_.emplace(lower, path);

        size_t slash = name.rfind(u'\\');
        std::u16string last = slash == std::u16string::npos ? name : name.substr(slash + 1);
        if (last.size() >= 6) {
            std::u16string head = last.substr(0, 6);
            for (char16_t& u : head)
                if (u >= u'A' && u <= u'Z') u = static_cast<char16_t>(u + 32);
            if (head == u"__quz_")
                result_.warnings.push_back(path + ": names beginning with __quz_ are not extracted "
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
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;
    identity = FileIdentity(static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino));
    return true;
}

ScanResult ScanInputs(const std::vector<std::string>& inputs, const std::set<FileIdentity>& skip) {
    ScanResult result;
    Scanner scanner(skip, result);
    for (const std::string& input : inputs) scanner.AddInput(input);
    return result;
}
