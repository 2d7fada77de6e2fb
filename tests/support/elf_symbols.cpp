/*
 * Lists the symbols of an ELF file or of the objects in an ar archive. The file is read whole into
 * memory, its first bytes decide between the two, and each ELF image is parsed with the 32- or
 * 64-bit types its class byte calls for. Results are appended to the caller's list, so a failure
 * part-way through an archive can leave the symbols of earlier members in it.
 */
#include "elf_symbols.h"

#include <elf.h>
#include <string.h>

#include <cstdlib>
#include <fstream>

namespace qvtest {

namespace {

const char kArMagic[] = "!<arch>\n";
// Leaves out the terminating zero, as the file holds only the eight characters.
constexpr size_t kArMagicSize = sizeof kArMagic - 1;

bool littleEndianHost()
{
    const unsigned one = 1;
    unsigned char first = 0;
    memcpy(&first, &one, 1);
    return first == 1;
}

// An empty member means a plain file, listed with its local symbols; a named member gives only
// non-local ones. Headers are copied out with memcpy because data may not be aligned for them. A
// file without the wanted table gives true and no symbols.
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
    // An offset of 0 means there is no section table. The entry size must equal the struct used,
    // since the loop steps by sizeof(Shdr).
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
        // Local symbols come first; of an archive's objects only the others are wanted.
        const size_t first = member.empty() ? 1 : (sh.sh_info > 0 ? sh.sh_info : 1);
        // Entry 0 is the reserved null symbol. sh_info is the index of the first non-local symbol,
        // so with sh_info 5 a member's walk starts at entry 5.
        for (size_t k = first; k < sh.sh_size / sizeof(Sym); k++) {
            Sym s;
            memcpy(&s, data + sh.sh_offset + k * sizeof(Sym), sizeof s);
            // Local symbols of an object are only wanted in a full listing of a plain file.
            if (!member.empty() && (s.st_info >> 4) == STB_LOCAL) continue;
            if (s.st_name >= strs.sh_size) continue;
            const char* name = data + strs.sh_offset + s.st_name;
            ElfSymbol e;
            // The length is bounded by the string table's end, so a name without a terminator
            // stops there.
            e.name.assign(name, strnlen(name, strs.sh_size - s.st_name));
            e.member = member;
            // The high four bits hold the binding and the low four the type: 0x12 is a global (1)
            // function (2).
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
    // Fields are copied raw with no byte swapping, so the file must have the host's order.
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
    size_t body = 0;
    size_t size = 0;
};

// The members of a System V (GNU) ar archive in order, long names resolved.
bool archiveMembers(const std::string& file, std::vector<ArMember>& members, std::string& err)
{
    std::string longNames;
    size_t at = kArMagicSize;
    // A member header is 60 bytes: name at 0, decimal size at 48, end mark at 58. Fewer than 60
    // bytes left ends the walk without an error.
    while (at + 60 <= file.size()) {
        const char* h = file.data() + at;
        if (h[58] != '`' || h[59] != '\n') {
            err = "malformed archive member header";
            return false;
        }
        ArMember m;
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
            // A name such as "/12" is an offset into the long names, so that table must come
            // before its users. With the table "long_module_name.o/\n", "/0" gives
            // "long_module_name.o/", and the closing slash is dropped below.
            if (m.name.size() > 1 && m.name[0] == '/') {
                size_t off = strtoul(m.name.c_str() + 1, nullptr, 10);
                m.name = off < longNames.size() ? longNames.substr(off, longNames.find('\n', off) - off) : "";
            }
            if (!m.name.empty() && m.name.back() == '/') m.name.pop_back();
        }
        members.push_back(m);
        // Bodies are padded to an even length: one of 5 bytes at 68 puts the next header at 74.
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
        // Members that are not ELF are skipped, while an ELF member that cannot be parsed fails
        // the whole call.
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
    // Opened at the end, so tellg() gives the size to allocate.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        err = "cannot open " + path;
        return false;
    }
    file.resize(static_cast<size_t>(in.tellg()));
    in.seekg(0);
    in.read(&file[0], static_cast<std::streamsize>(file.size()));
    return static_cast<size_t>(in.gcount()) == file.size();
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

}  // namespace qvtest
