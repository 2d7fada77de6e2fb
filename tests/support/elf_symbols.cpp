#include "elf_symbols.h"

#include <elf.h>
#include <string.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>

namespace qvtest {

namespace {

const char kArMagic[] = "!<arch>\n";
constexpr size_t kArMagicSize = sizeof kArMagic - 1;

bool littleEndianHost()
{
    const unsigned one = 1;
    unsigned char first = 0;
    memcpy(&first, &one, 1);
    return first == 1;
}

template <typename Ehdr, typename Shdr, typename Sym>
bool symbolsOf(const char* data, size_t size, SymbolTable table, const std::string& member,
               std::vector<ElfSymbol>& out, std::string& err)
{
    if (size < sizeof(Ehdr)) {
        err = "truncated ELF header";
        return false;
    }
    Ehdr eh;
    memcpy(&eh, data, sizeof eh);
    if (eh.e_shoff == 0 || eh.e_shentsize != sizeof(Shdr) || eh.e_shoff + (size_t)eh.e_shnum * sizeof(Shdr) > size) {
        err = "no usable section table";
        return false;
    }
    const unsigned wanted = table == SymbolTable::kDynamic ? SHT_DYNSYM : SHT_SYMTAB;
    for (unsigned i = 0; i < eh.e_shnum; i++) {
        Shdr sh;
        memcpy(&sh, data + eh.e_shoff + (size_t)i * sizeof(Shdr), sizeof sh);
        if (sh.sh_type != wanted || sh.sh_entsize != sizeof(Sym) || sh.sh_link >= eh.e_shnum) continue;
        Shdr strs;
        memcpy(&strs, data + eh.e_shoff + (size_t)sh.sh_link * sizeof(Shdr), sizeof strs);
        if (sh.sh_offset + sh.sh_size > size || strs.sh_offset + strs.sh_size > size) {
            err = "symbol table outside the file";
            return false;
        }
        for (size_t k = 1; k < sh.sh_size / sizeof(Sym); k++) {
            Sym s;
            memcpy(&s, data + sh.sh_offset + k * sizeof(Sym), sizeof s);
            if (s.st_name >= strs.sh_size) continue;
            const char* name = data + strs.sh_offset + s.st_name;
            ElfSymbol e;
            e.name.assign(name, strnlen(name, strs.sh_size - s.st_name));
            e.member = member;
            e.bind = s.st_info >> 4;
            e.type = s.st_info & 0xf;
            e.visibility = s.st_other & 0x3;
            e.defined = s.st_shndx != SHN_UNDEF;
            out.push_back(e);
        }
    }
    return true;
}

bool elfSymbols(const char* data, size_t size, SymbolTable table, const std::string& member,
                std::vector<ElfSymbol>& out, std::string& err)
{
    if (size < EI_NIDENT || memcmp(data, ELFMAG, SELFMAG) != 0) {
        err = "not an ELF file";
        return false;
    }
    const unsigned char order = littleEndianHost() ? ELFDATA2LSB : ELFDATA2MSB;
    if ((unsigned char)data[EI_DATA] != order) {
        err = "ELF file of another byte order";
        return false;
    }
    if (data[EI_CLASS] == ELFCLASS64)
        return symbolsOf<Elf64_Ehdr, Elf64_Shdr, Elf64_Sym>(data, size, table, member, out, err);
    if (data[EI_CLASS] == ELFCLASS32)
        return symbolsOf<Elf32_Ehdr, Elf32_Shdr, Elf32_Sym>(data, size, table, member, out, err);
    err = "unknown ELF class";
    return false;
}

struct ArMember {
    std::string name;  // "/" for the symbol index, "//" for the long names, else the file name
    size_t header = 0;
    size_t body = 0;
    size_t size = 0;
};

// The members of a System V (GNU) ar archive in order, long names resolved.
bool archiveMembers(const std::string& file, std::vector<ArMember>& members, std::string& err)
{
    std::string longNames;
    size_t at = kArMagicSize;
    while (at + 60 <= file.size()) {
        const char* h = file.data() + at;
        if (h[58] != '`' || h[59] != '\n') {
            err = "malformed archive member header";
            return false;
        }
        ArMember m;
        m.header = at;
        m.body = at + 60;
        m.size = strtoul(std::string(h + 48, 10).c_str(), nullptr, 10);
        if (m.body + m.size > file.size()) {
            err = "archive member outside the file";
            return false;
        }
        m.name = std::string(h, 16);
        m.name = m.name.substr(0, m.name.find_last_not_of(' ') + 1);
        if (m.name == "//") {
            longNames = file.substr(m.body, m.size);
        } else if (m.name != "/" && m.name != "/SYM64/") {
            if (m.name.size() > 1 && m.name[0] == '/') {
                size_t off = strtoul(m.name.c_str() + 1, nullptr, 10);
                m.name = off < longNames.size() ? longNames.substr(off, longNames.find('\n', off) - off) : "";
            }
            if (!m.name.empty() && m.name.back() == '/') m.name.pop_back();
        }
        members.push_back(m);
        at = m.body + m.size + (m.size & 1);
    }
    return true;
}

// Every ELF member of an archive; the symbol index and the long-name table are skipped.
bool archiveSymbols(const std::string& file, std::vector<ElfSymbol>& out, std::string& err)
{
    std::vector<ArMember> members;
    if (!archiveMembers(file, members, err)) return false;
    for (const ArMember& m : members) {
        if (m.name == "/" || m.name == "/SYM64/" || m.name == "//") continue;
        if (m.size < SELFMAG || memcmp(file.data() + m.body, ELFMAG, SELFMAG) != 0) continue;
        std::string memberErr;
        if (!elfSymbols(file.data() + m.body, m.size, SymbolTable::kFull, m.name, out, memberErr)) {
            err = m.name + ": " + memberErr;
            return false;
        }
    }
    return true;
}

bool readFile(const std::string& path, std::string& file, std::string& err)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        err = "cannot open " + path;
        return false;
    }
    file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

uint64_t bigEndian(const char* p, size_t width)
{
    uint64_t v = 0;
    for (size_t i = 0; i < width; i++) v = (v << 8) | static_cast<unsigned char>(p[i]);
    return v;
}

}  // namespace

bool readElfSymbols(const std::string& path, SymbolTable table, std::vector<ElfSymbol>& out, std::string& err)
{
    std::string file;
    if (!readFile(path, file, err)) return false;
    if (file.compare(0, kArMagicSize, kArMagic) == 0) {
        if (table != SymbolTable::kFull) {
            err = "an archive has no dynamic symbol table";
            return false;
        }
        return archiveSymbols(file, out, err);
    }
    return elfSymbols(file.data(), file.size(), table, "", out, err);
}

bool readArchiveIndex(const std::string& path, std::vector<ElfSymbol>& out, std::string& err)
{
    // Only the index, the long-name table and the headers of the members it names are read.
    std::ifstream in(path, std::ios::binary);
    auto readAt = [&](size_t at, size_t n, std::string& into) {
        into.assign(n, '\0');
        in.seekg(static_cast<std::streamoff>(at));
        in.read(&into[0], static_cast<std::streamsize>(n));
        return static_cast<size_t>(in.gcount()) == n;
    };
    std::string head;
    if (!in || !readAt(0, kArMagicSize + 60, head) || head.compare(0, kArMagicSize, kArMagic) != 0) {
        err = path + " is no archive";
        return false;
    }
    auto headerAt = [&](size_t at, ArMember& m) {
        std::string h;
        if (!readAt(at, 60, h) || h[58] != '`' || h[59] != '\n') return false;
        m.header = at;
        m.body = at + 60;
        m.size = strtoul(h.substr(48, 10).c_str(), nullptr, 10);
        m.name = h.substr(0, 16);
        m.name = m.name.substr(0, m.name.find_last_not_of(' ') + 1);
        return true;
    };
    ArMember index;
    if (!headerAt(kArMagicSize, index) || (index.name != "/" && index.name != "/SYM64/")) {
        err = path + " has no symbol index";
        return false;
    }
    std::string body;
    if (!readAt(index.body, index.size, body)) {
        err = "truncated archive index";
        return false;
    }
    std::string longNames;
    ArMember next;
    const size_t nextAt = index.body + index.size + (index.size & 1);
    if (headerAt(nextAt, next) && next.name == "//" && !readAt(next.body, next.size, longNames)) longNames.clear();

    // Big-endian count, that many member offsets, then as many names.
    const size_t width = index.name == "/" ? 4 : 8;
    const uint64_t count = body.size() >= width ? bigEndian(body.data(), width) : 0;
    if (count > (body.size() - width) / width) {
        err = "malformed archive index";
        return false;
    }
    std::map<uint64_t, std::string> memberNames;
    size_t at = width + count * width;
    for (uint64_t i = 0; i < count && at < body.size(); i++) {
        const uint64_t header = bigEndian(body.data() + width + i * width, width);
        ElfSymbol s;
        s.name.assign(body.data() + at, strnlen(body.data() + at, body.size() - at));
        at += s.name.size() + 1;
        auto known = memberNames.find(header);
        if (known == memberNames.end()) {
            ArMember m;
            std::string name;
            if (headerAt(header, m)) {
                name = m.name;
                if (name.size() > 1 && name[0] == '/') {
                    size_t off = strtoul(name.c_str() + 1, nullptr, 10);
                    name = off < longNames.size() ? longNames.substr(off, longNames.find('\n', off) - off) : "";
                }
                if (!name.empty() && name.back() == '/') name.pop_back();
            }
            known = memberNames.emplace(header, name).first;
        }
        s.member = known->second;
        s.bind = STB_GLOBAL;
        s.defined = true;
        out.push_back(s);
    }
    return true;
}

}  // namespace qvtest
