// The host stand-in's state and services. The resolver takes no context, so the host is
// one process-wide state, created on first use and kept until the process ends.
#include "Host.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <string_view>
#include <stdexcept>
#include <utility>

// Header placed at the start of each object's calloc block. The plug-in's instance data begins
// kDataOffset bytes later. cls drives the destructor chain in release and the exact-class checks
// of the calls. refs starts at 1 for the creation reference.
struct REALobjectStruct {
    struct ClassRec* cls;
    long refs;
};

// A string handle points at this record. Only handles listed in State::strings are accepted by
// releaseString, svcGetStringData and finishCall.
struct REALstringStruct {
    long refs;
    std::string bytes;
};

namespace vhost {

namespace {

// Used for misuse of the plug-in protocol, which the host treats as unrecoverable. abort skips
// exit handlers, so the message is flushed first.
[[noreturn]] void fatal(std::string const& message) {
    std::fprintf(stderr, "vantrel host: %s\n", message.c_str());
    std::fflush(stderr);
    std::abort();
}

// Where the plug-in's frames are on the stack no exception may pass; out of memory there
// ends the process, as the plug-in's own library does.
[[noreturn]] void outOfMemory() {
    // Unlike fatal, std::exit runs the process's exit handlers and returns status 1.
    std::fputs("vantrel host: out of memory\n", stderr);
    std::fflush(stderr);
    std::exit(1);
}

// The C type a declared type travels as.
enum class CType { Object, String, Double, Integer, Currency, Boolean };

// A parsed parameter or result type. cls is resolved once, when the declaration is parsed.
// invokeMethod compares it by pointer, so an Object argument must be of exactly that class.
struct Param {
    Kind kind;
    std::string className;  // for Kind::Object
    ClassRec const* cls = nullptr;
};

// A result of Kind::None means the declaration has no "As R" part.
struct Signature {
    std::string name;
    std::vector<Param> params;
    Param result{Kind::None, {}, nullptr};
};

}  // namespace

// The plug-in's entry is copied, but its declaration pointer still refers to the plug-in's own
// text. call and callModule use owner to tell class methods from module methods.
struct MethodRec {
    HostMethodEntry entry;
    Signature sig;
    ClassRec const* owner;  // nullptr for a module method
};

}  // namespace vhost

// Methods are keyed by the exact declaration text, so bind must be given the same spelling. Only
// this class's own methods are kept; a superclass's methods are not found through a subclass.
// Built-ins have no def, so no constructor, no destructor and no instance data.
struct ClassRec {
    std::string name;
    REALclassDefinition* def = nullptr;  // nullptr for the built-in classes
    ClassRec* super = nullptr;
    std::map<std::string, vhost::MethodRec> methods;
};

namespace vhost {
namespace {

// The live handles: an open-addressed table, so that creating and releasing an object
// allocates nothing beyond the object itself (a tree node per object cost more than the
// arithmetic of a sum).
template <class P>
class PointerSet {
public:
    // used_ counts live entries; the table keeps used_ at most half of the slot count.
    std::size_t size() const { return used_; }
    // The empty check comes first because find needs a non-empty, power-of-two table.
    std::size_t count(P p) const { return !slots_.empty() && slots_[find(p)] == p ? 1 : 0; }
    void insert(P p) {
        // With 64 slots, inserting the 33rd entry doubles the table to 128 first. This check runs
        // before the duplicate test, so re-inserting an existing entry can also grow the table.
        if (2 * (used_ + 1) > slots_.size()) grow();
        std::size_t i = find(p);
        if (slots_[i] == p) return;
        slots_[i] = p;
        ++used_;
    }
    // Returns false for an empty table or an absent pointer, leaving the table unchanged.
    bool erase(P p) {
        if (slots_.empty()) return false;
        std::size_t i = find(p);
        if (slots_[i] != p) return false;
        // Backward shift: later entries of the probe run move up, so no tombstones are needed.
        std::size_t mask = slots_.size() - 1, j = i;
        while (true) {
            j = (j + 1) & mask;
            if (slots_[j] == nullptr) break;
            std::size_t home = hash(slots_[j]) & mask;
            // The entry at j may move into the hole at i only if its home is not cyclically after
            // i. Example: with i=10 and j=12, home 11 gives 1 >= 2, so it stays; home 9 gives 3 >=
            // 2, so it moves to 10.
            if (((j - home) & mask) >= ((j - i) & mask)) {
                slots_[i] = slots_[j];
                i = j;
            }
        }
        // The last vacated slot ends the probe run, so later lookups stop there.
        slots_[i] = nullptr;
        --used_;
        return true;
    }

private:
    // The low 4 bits are dropped because aligned allocations leave them mostly equal. The product
    // is shifted right so that the bits kept by the mask come from the mixed middle.
    static std::size_t hash(P p) {
        return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(p) >> 4) * 0x9E3779B97F4A7C15ull >> 16);
    }
    // The slot holding p, or the empty slot where it would go.
    std::size_t find(P p) const {
        // This always terminates: the load stays at most one half, so an empty slot exists.
        std::size_t mask = slots_.size() - 1, i = hash(p) & mask;
        while (slots_[i] != nullptr && slots_[i] != p) i = (i + 1) & mask;
        return i;
    }
    void grow() {
        // The new vector is allocated before the swap. If that allocation throws, the old table
        // survives intact, which lets allocObject and newString free and rethrow.
        std::vector<P> old(slots_.empty() ? 64 : 2 * slots_.size(), nullptr);
        old.swap(slots_);
        // Reinserting counts every entry again. Half load in the old table is at most a quarter in
        // the new one, so these inserts never grow it.
        used_ = 0;
        for (P q : old)
            if (q) insert(q);
    }
    std::vector<P> slots_;
    std::size_t used_ = 0;
};

// The header size, rounded up to the strictest fundamental alignment, so instance data of any
// scalar type is aligned. For example, a 16-byte header with 16-byte alignment gives 16; a 20-byte
// header would give 32.
constexpr std::uintptr_t kDataOffset =
    (sizeof(REALobjectStruct) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);

// All host state, shared by the services, the calls and the public functions.
struct State {
    void* library = nullptr;
    std::string libraryPath;
    // Stays -1 until the plug-in calls the register-version service.
    std::int32_t version = -1;
    // Records are held by unique_ptr so their addresses stay fixed as the vector grows; Param,
    // MethodRec::owner and Object handles keep raw pointers to them.
    std::vector<std::unique_ptr<ClassRec>> classes;  // built-ins first, then registration order
    // Map nodes never move, so a Method's pointer into this map stays valid. moduleOrder keeps
    // registration order, which the sorted map loses.
    std::map<std::string, MethodRec> moduleMethods;
    std::vector<std::string> moduleOrder;
    PointerSet<REALobject> objects;
    PointerSet<REALstring> strings;
    // Each copy handed out by svcGetStringData, keyed by its address until disposed.
    std::set<void const*> stringData;
    // Compared case-insensitively with the class name given to the new-instance service. Empty
    // refuses nothing.
    std::string refused;
    unsigned char fill = 0;
    long failIn = 0;  // failAllocation's countdown; 0: off
    // Set by invokeMethod and cleared by finishCall. Only while it is set do the services record
    // what they create in the three lists below.
    bool inCall = false;
    bool lostInCall = false;  // a service of this call failed for want of memory
    // Each entry in these lists holds one reference, which finishCall either passes to the caller
    // or releases.
    std::vector<REALobject> createdInCall;
    std::vector<REALstring> builtInCall;
    std::vector<REALobject> raisedInCall;
    Stats stats;

    // RuntimeException is created here with no def, so the plug-in can name it as a superclass or
    // as a parameter type before registering anything.
    State() {
        auto rt = std::make_unique<ClassRec>();
        rt->name = "RuntimeException";
        classes.push_back(std::move(rt));
    }
};

// The first call creates the state; every later call returns the same object.
State& st() {
    static State* s = new State;  // never destroyed: the plug-in's exit handlers may still call in
    return *s;
}

// Compares ASCII letters case-insensitively. The unsigned char cast keeps tolower defined for
// bytes above 127.
bool sameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// A linear scan, used for every class lookup by name. Because registerClass refuses names that
// match an existing one in any case, at most one class matches case-insensitively.
ClassRec* classNamed(std::string_view name) {
    // The exact spelling first: the plug-in names its classes as it registered them.
    for (auto& c : st().classes)
        if (c->name == name) return c.get();
    for (auto& c : st().classes)
        if (sameText(c->name, name)) return c.get();
    return nullptr;
}

// Only spaces and tabs are trimmed. An all-blank string gives an empty one.
std::string trim(std::string const& s) {
    auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    auto e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// Splits on single spaces only, so a tab stays inside a word. Runs of spaces yield no empty words:
// "a  As  T" gives {"a", "As", "T"}.
std::vector<std::string> words(std::string const& s) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == ' ') ++i;
        std::size_t j = i;
        while (j < s.size() && s[j] != ' ') ++j;
        if (j > i) out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

// A declared type; an unknown name is an error of the declaration.
bool typeOf(std::string const& t, Param& p) {
    // Built-in type names match in any case. Anything else must name a class already registered,
    // or RuntimeException.
    static const std::pair<char const*, Kind> builtins[] = {{"String", Kind::String},   {"Double", Kind::Double},
                                                            {"Integer", Kind::Integer}, {"Currency", Kind::Currency},
                                                            {"Boolean", Kind::Boolean}};
    for (auto const& b : builtins)
        if (sameText(t, b.first)) {
            p = Param{b.second, {}, nullptr};
            return true;
        }
    if (ClassRec* c = classNamed(t)) {
        // The class's own spelling is stored, whatever case the declaration used. On failure p is
        // left as it was.
        p = Param{Kind::Object, c->name, c};
        return true;
    }
    return false;
}

// "Name(a As T, b As U) As R", the result part optional.
bool parseDeclaration(std::string const& text, Signature& sig) {
    // Takes the first '(' and the last ')'. Everything after the last ')' must be the result part.
    auto open = text.find('('), close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return false;
    sig.name = trim(text.substr(0, open));
    // The name must be one word: "Do It(x As Integer)" is refused.
    if (sig.name.empty() || sig.name.find(' ') != std::string::npos) return false;
    // Example: "Add(a As Integer, b As String) As Double" gives name "Add" and inner "a As
    // Integer, b As String". The inner part splits at commas into two three-word pieces; " As
    // Double" after ')' gives the Double result.
    std::string inner = trim(text.substr(open + 1, close - open - 1));
    if (!inner.empty()) {
        std::size_t start = 0;
        while (true) {
            auto comma = inner.find(',', start);
            auto w = words(inner.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            Param p;
            // Each piece must be exactly name, As, type. The parameter name is checked for
            // presence but not kept. An empty piece, as in "f(a As Integer,)", has no words and
            // fails.
            if (w.size() != 3 || !sameText(w[1], "As") || !typeOf(w[2], p)) return false;
            sig.params.push_back(p);
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
    // No words after ')' means no result. sig is appended to, so callers pass a fresh Signature.
    auto rest = words(text.substr(close + 1));
    if (rest.empty()) return true;
    return rest.size() == 2 && sameText(rest[0], "As") && typeOf(rest[1], sig.result);
}

// Types resolve against the classes registered so far, so a declaration naming a class registered
// later ends the process. owner is left null for the caller to set.
MethodRec methodRecord(HostMethodEntry const* entry, std::string const& where) {
    if (entry == nullptr || entry->declaration == nullptr || entry->function == nullptr)
        fatal("a method entry of " + where + " lacks its declaration or function");
    MethodRec m{*entry, {}, nullptr};
    if (!parseDeclaration(entry->declaration, m.sig))
        fatal("cannot read the declaration \"" + std::string(entry->declaration) + "\" of " + where);
    return m;
}

// ---- objects and strings

// failAllocation's hook. Called where the host may allocate, whether or not it does this
// time, so that a test reaches each point whatever the capacities left by earlier calls.
void beforeAllocation() {
    // Countdown example: failIn=3 decrements to 2, then 1; the third call reaches 0 and throws.
    // With 0 the hook stays off afterwards, so each failAllocation fails exactly one point.
    State& s = st();
    if (s.failIn == 0 || --s.failIn > 0) return;
    ++s.stats.failedAllocations;
    throw std::bad_alloc();
}

// Built-in classes get no instance data. Two hook points come before the object is usable: the
// block, then its entry in the live table.
REALobject allocObject(ClassRec* cls) {
    std::uint32_t size = cls->def ? cls->def->dataSize : 0;
    beforeAllocation();
    void* mem = std::calloc(1, kDataOffset + size);
    if (mem == nullptr) throw std::bad_alloc();
    // calloc zeroes the whole block; the data part is then overwritten with the chosen fill byte,
    // so a fill of 0 changes nothing.
    std::memset(static_cast<unsigned char*>(mem) + kDataOffset, st().fill, size);
    auto* o = new (mem) REALobjectStruct{cls, 1};
    // If registering the handle fails, the block is freed before the constructor has run, so no
    // destructor is owed.
    try {
        beforeAllocation();
        st().objects.insert(o);
    } catch (std::bad_alloc const&) {
        std::free(mem);
        throw;
    }
    // Only the object's own class constructor runs, after the object is in the live table, so
    // services it calls accept the handle. Destructors in release walk the whole superclass chain.
    if (cls->def && cls->def->constructor) {
        ++st().stats.constructorRuns;
        reinterpret_cast<void (*)(REALobject)>(cls->def->constructor)(o);
    }
    return o;
}

// Does not check the live table. Nil is ignored.
void retain(REALobject o) {
    if (o) ++o->refs;
}

// Unknown handles end the process even when they are not the last reference.
void release(REALobject o) {
    if (o == nullptr) return;
    State& s = st();
    if (s.objects.count(o) == 0) fatal("release of an object the host does not know");
    if (--o->refs > 0) return;
    // Destructors run from the object's own class up through its superclasses; classes without a
    // def are skipped.
    for (ClassRec* c = o->cls; c; c = c->super)
        if (c->def && c->def->destructor) {
            ++s.stats.destructorRuns;
            reinterpret_cast<void (*)(REALobject)>(c->def->destructor)(o);
        }
    // The handle is removed only after the destructors, so services they call still accept it. The
    // memory is freed with free to match the calloc in allocObject.
    s.objects.erase(o);
    o->~REALobjectStruct();
    std::free(o);
}

// Two hook points: the record, then its entry in the live table. The record starts with the one
// creation reference.
REALstring newString(std::string bytes) {
    beforeAllocation();
    auto* s = new REALstringStruct{1, std::move(bytes)};
    try {
        beforeAllocation();
        st().strings.insert(s);
    } catch (std::bad_alloc const&) {
        delete s;
        throw;
    }
    return s;
}

// Nil is ignored; an unknown handle ends the process.
void releaseString(REALstring s) {
    if (s == nullptr) return;
    if (st().strings.count(s) == 0) fatal("release of a string the host does not know");
    if (--s->refs > 0) return;
    st().strings.erase(s);
    delete s;
}

// Removes one occurrence. True means the handle was made during this call, so its creation
// reference can be moved instead of a new one added.
bool takeFrom(std::vector<REALobject>& v, REALobject o) {
    auto it = std::find(v.begin(), v.end(), o);
    if (it == v.end()) return false;
    v.erase(it);
    return true;
}

// Room for one more, so that the push_back after it cannot throw.
template <class T>
void reserveOne(std::vector<T>& v) {
    // The hook counts even when no reallocation is needed. Capacity goes 8, 16, 32, and so on.
    beforeAllocation();
    if (v.size() == v.capacity()) v.reserve(v.empty() ? 8 : 2 * v.size());
}

// ---- the services

void svcRegisterVersion(std::int32_t version) { st().version = version; }

// An unknown or nil class name ends the process. A refused class returns nil before any hook
// point, so it does not advance failAllocation's countdown.
REALobject svcNewInstance(char const* className) {
    if (className == nullptr) fatal("new instance of a nil class name");
    ClassRec* cls = classNamed(className);
    if (cls == nullptr) fatal(std::string("new instance of the unknown class ") + className);
    if (!st().refused.empty() && sameText(st().refused, className)) return nullptr;
    try {
        // Room is made before the object exists, so recording it cannot fail and leave an
        // untracked object with a running constructor.
        if (st().inCall) reserveOne(st().createdInCall);
        REALobject o = allocObject(cls);
        if (st().inCall) st().createdInCall.push_back(o);
        return o;
    } catch (std::bad_alloc const&) {
        st().lostInCall = true;
        return nullptr;
    }
}

// A nil exception is only counted. An unknown handle ends the process.
void svcRaiseException(REALobject e) {
    if (e == nullptr) {
        ++st().stats.nilExceptions;
        return;
    }
    if (st().objects.count(e) == 0) fatal("raise of an object the host does not know");
    try {
        reserveOne(st().raisedInCall);
    } catch (std::bad_alloc const&) {
        // On failure the exception is not recorded and nothing is retained.
        st().lostInCall = true;  // the end of the call releases e if the call made it
        return;
    }
    // raisedInCall owns one reference per entry. A handle created in this call moves its creation
    // reference over; any other is retained. Raising the same fresh object twice therefore gives
    // two entries: the moved reference plus one retain.
    if (!takeFrom(st().createdInCall, e)) retain(e);
    st().raisedInCall.push_back(e);
}

// Checks run before anything is stored, so a fatal error leaves no half-registered class. The
// superclass must already be registered or be built in.
void registerClass(REALclassDefinition* def) {
    if (def == nullptr || def->name == nullptr) fatal("class definition without a name");
    if (def->version != kHostPluginVersion) fatal("class " + std::string(def->name) + " has an unknown version");
    // classNamed matches case-insensitively, so "Foo" and "foo" cannot both be registered.
    if (classNamed(def->name)) fatal("class " + std::string(def->name) + " registered twice");
    ClassRec* super = nullptr;
    if (def->superName) {
        super = classNamed(def->superName);
        if (super == nullptr) fatal("class " + std::string(def->name) + " names the unknown superclass " + def->superName);
    }
    auto cls = std::make_unique<ClassRec>();
    cls->name = def->name;
    cls->def = def;
    cls->super = super;
    // Written into the plug-in's own definition so it can locate instance data from the object
    // handle.
    def->dataOffset = kDataOffset;
    ClassRec* c = cls.get();
    st().classes.push_back(std::move(cls));  // first, so that its methods may name it
    for (std::uint32_t i = 0; i < def->methodCount; ++i) {
        MethodRec m = methodRecord(def->methods + i, "class " + c->name);
        m.owner = c;
        std::string key = m.entry.declaration;
        // Duplicate detection is by exact text, so two declarations that differ only in spacing
        // are both accepted.
        if (!c->methods.emplace(key, std::move(m)).second) fatal("declaration \"" + key + "\" registered twice");
    }
}

// No exception may reach the plug-in's frames. Registration has no hook points, so only a real
// shortage of memory gets here.
void svcRegisterClass(REALclassDefinition* def) {
    try {
        registerClass(def);
    } catch (std::bad_alloc const&) {
        outOfMemory();
    }
}

void svcRegisterMethod(HostMethodEntry const* entry) {
    try {
        MethodRec m = methodRecord(entry, "the module methods");
        std::string key = m.entry.declaration;
        if (!st().moduleMethods.emplace(key, std::move(m)).second) fatal("declaration \"" + key + "\" registered twice");
        // Pushed only after the emplace succeeds, so every key here is in moduleMethods.
        st().moduleOrder.push_back(key);
    } catch (std::bad_alloc const&) {
        outOfMemory();
    }
}

// Zero bytes with nil gives an empty string. A nil result (no memory) is only a failure; an empty
// host string is never nil here.
REALstring svcBuildString(char const* bytes, std::int32_t count, std::uint32_t encoding) {
    if (encoding != kEncodingUTF8) fatal("string built in an encoding other than UTF-8");
    if (count < 0 || (count > 0 && bytes == nullptr)) fatal("string built from a negative count or nil bytes");
    try {
        if (st().inCall) reserveOne(st().builtInCall);
        // This hook covers the std::string copy. Within a call, failAllocation(2) fails here:
        // reserveOne takes the first count.
        beforeAllocation();
        REALstring s = newString(std::string(bytes ? bytes : "", static_cast<std::size_t>(count)));
        if (st().inCall) st().builtInCall.push_back(s);
        return s;
    } catch (std::bad_alloc const&) {
        st().lostInCall = true;
        return nullptr;
    }
}

// A nil string or a foreign encoding returns false without touching the record and sets no
// failure.
bool svcGetStringData(REALstring s, std::uint32_t encoding, HostStringData* out) {
    if (out == nullptr) fatal("string data asked for without a record");
    if (s == nullptr || encoding != kEncodingUTF8) return false;
    if (st().strings.count(s) == 0) fatal("string data of a string the host does not know");
    // A copy of its own, so a missing dispose shows as a leak.
    char* copy = nullptr;
    try {
        beforeAllocation();
        // One extra byte holds the terminating zero, so the plug-in may treat data as a C string.
        copy = static_cast<char*>(std::malloc(s->bytes.size() + 1));
        if (copy == nullptr) throw std::bad_alloc();
        beforeAllocation();
        st().stringData.insert(copy);
    } catch (std::bad_alloc const&) {
        // free of a null copy does nothing, so both failure points share this path.
        std::free(copy);
        st().lostInCall = true;
        return false;
    }
    std::memcpy(copy, s->bytes.data(), s->bytes.size());
    copy[s->bytes.size()] = '\0';
    out->data = copy;
    out->length = static_cast<std::uint32_t>(s->bytes.size());
    out->encoding = encoding;
    // Dispose finds the copy through this field, not through data.
    out->hostPrivate = reinterpret_cast<std::uintptr_t>(copy);
    return true;
}

// A record disposed twice has hostPrivate 0, which is never in the set, so the second dispose ends
// the process.
void svcDisposeStringData(HostStringData* d) {
    if (d == nullptr) fatal("dispose of a nil string data record");
    void* copy = reinterpret_cast<void*>(d->hostPrivate);
    if (st().stringData.erase(copy) == 0) fatal("dispose of string data the host did not hand out");
    std::free(copy);
    *d = HostStringData{};
}

template <class Fn>
void* address(Fn fn) {
    // Fn is named explicitly, so each service is first converted to its declared pointer type. A
    // signature that does not match fails to compile instead of being cast away.
    return reinterpret_cast<void*>(fn);
}

// ---- calls by declaration

struct Slot {
    // type selects which field is read. All fields are present so one fixed array can hold any mix
    // of kinds.
    CType type;
    REALobject object;
    REALstring string;
    double number;
    std::int64_t integer;
    bool boolean;
};

// Only declared, not defined, so a C type without a specialization below fails to link.
template <class T>
T get(Slot const& s);
template <>
REALobject get<REALobject>(Slot const& s) {
    return s.object;
}
template <>
REALstring get<REALstring>(Slot const& s) {
    return s.string;
}
template <>
double get<double>(Slot const& s) {
    return s.number;
}
template <>
bool get<bool>(Slot const& s) {
    return s.boolean;
}
// Tags for Integer and Currency, which share the integer field but may have distinct C types. arg
// picks the conversion by tag.
struct IntegerArg {};
struct CurrencyArg {};
// Maps a tag to its C type; every other type maps to itself.
template <class T>
struct CTypeOf {
    using type = T;
};
template <>
struct CTypeOf<IntegerArg> {
    using type = HostInteger;
};
template <>
struct CTypeOf<CurrencyArg> {
    using type = HostCurrency;
};
template <class T>
typename CTypeOf<T>::type arg(Slot const& s) {
    if constexpr (std::is_same_v<T, IntegerArg>)
        return static_cast<HostInteger>(s.integer);
    else if constexpr (std::is_same_v<T, CurrencyArg>)
        return static_cast<HostCurrency>(s.integer);
    else
        return get<T>(s);
}

constexpr std::size_t kMaxArgs = 3;  // receiver and two parameters

// Casts the plug-in's function to the exact type built by dispatch and passes the slots in order.
template <class R, class... A, std::size_t... I>
R invoke(HostFunction f, Slot const* s, std::index_sequence<I...>) {
    return reinterpret_cast<R (*)(typename CTypeOf<A>::type...)>(f)(arg<A>(s[I])...);
}

// Builds the function type one parameter at a time from the slots' C types.
template <class R, class... A>
R dispatch(HostFunction f, Slot const* s, std::size_t n) {
    // One type is appended per slot until n is reached. Receiver, String, Double goes <R> →
    // <R,REALobject> → <R,REALobject,REALstring> → <R,REALobject,REALstring,double>, calling
    // R(*)(REALobject, REALstring, double).
    if (sizeof...(A) == n) return invoke<R, A...>(f, s, std::index_sequence_for<A...>{});
    // Bounds the instantiations: 1+6+36+216 = 259 dispatch variants per result type.
    if constexpr (sizeof...(A) < kMaxArgs) {
        switch (s[sizeof...(A)].type) {
            case CType::Object: return dispatch<R, A..., REALobject>(f, s, n);
            case CType::String: return dispatch<R, A..., REALstring>(f, s, n);
            case CType::Double: return dispatch<R, A..., double>(f, s, n);
            case CType::Integer: return dispatch<R, A..., IntegerArg>(f, s, n);
            case CType::Currency: return dispatch<R, A..., CurrencyArg>(f, s, n);
            case CType::Boolean: return dispatch<R, A..., bool>(f, s, n);
        }
    }
    // Reached only for n above kMaxArgs, which invokeMethod refuses before calling.
    throw std::invalid_argument("too many parameters for the host's calls");
}

// Ends a call: adopts or borrows the returned handle, counts what the plug-in dropped,
// reads and releases the raised exceptions. When a service of the call or the reading of its
// result ran out of memory, throws std::bad_alloc with all of the call released.
void finishCall(CallResult& r, REALobject retObject, REALstring retString) {
    State& s = st();
    // A failure in any service during the call already makes the result incomplete.
    bool complete = !s.lostInCall;
    if (r.value.kind == Kind::Object && retObject) {
        if (s.objects.count(retObject) == 0) fatal("a method returned an object the host does not know");
        // A fresh object's creation reference moves to the caller's Object; a borrowed one gets a
        // new reference. A nil result leaves the value's object nil.
        if (!takeFrom(s.createdInCall, retObject)) retain(retObject);
        r.value.object = Object(retObject);
    }
    // Only the text is kept, so a string built in this call is released right away. It is taken
    // out of the list first so it is not counted as dropped. Borrowed strings are neither retained
    // nor released.
    if (r.value.kind == Kind::String) {
        if (retString == nullptr) {
            r.value.nilString = true;
        } else {
            if (s.strings.count(retString) == 0) fatal("a method returned a string the host does not know");
            try {
                beforeAllocation();
                r.value.text = retString->bytes;
            } catch (std::bad_alloc const&) {
                complete = false;
            }
            auto it = std::find(s.builtInCall.begin(), s.builtInCall.end(), retString);
            if (it != s.builtInCall.end()) {
                s.builtInCall.erase(it);
                releaseString(retString);
            }
        }
    }
    // Objects left here were neither returned nor raised. Releasing their creation reference frees
    // any that have no other.
    for (REALobject o : s.createdInCall) {
        ++s.stats.droppedObjects;
        release(o);
    }
    for (REALstring str : s.builtInCall) {
        ++s.stats.droppedStrings;
        releaseString(str);
    }
    for (REALobject e : s.raisedInCall) {
        try {
            // Names are collected only while complete, but every exception is released either way,
            // balancing the reference taken when it was raised.
            if (complete) {
                beforeAllocation();
                r.raised.push_back(e->cls->name);
            }
        } catch (std::bad_alloc const&) {
            complete = false;
        }
        release(e);
    }
    // Cleared before any throw, so the next call starts empty. A bad_alloc from here unwinds
    // through invokeMethod, whose local result then releases an adopted object.
    s.createdInCall.clear();
    s.builtInCall.clear();
    s.raisedInCall.clear();
    s.inCall = false;
    s.lostInCall = false;
    if (!complete) throw std::bad_alloc();
}

// Only used to build error messages.
std::string kindName(Kind k) {
    switch (k) {
        case Kind::None: return "nothing";
        case Kind::Object: return "an object";
        case Kind::String: return "a String";
        case Kind::Double: return "a Double";
        case Kind::Integer: return "an Integer";
        case Kind::Currency: return "a Currency";
        case Kind::Boolean: return "a Boolean";
    }
    return "?";
}

// All checks come before any string is built or inCall is set, so an invalid_argument leaves no
// trace.
CallResult invokeMethod(MethodRec const& m, bool withReceiver, Object const& receiver, std::vector<Value> const& args) {
    // Built only for a message: the call itself must not allocate for it.
    auto decl = [&m] { return std::string(m.entry.declaration); };
    if (args.size() != m.sig.params.size())
        throw std::invalid_argument("\"" + decl() + "\" takes " + std::to_string(m.sig.params.size()) + " arguments");
    // The receiver takes one of the three places: a class method may have at most two parameters,
    // a module method three.
    if (args.size() + (withReceiver ? 1 : 0) > kMaxArgs)
        throw std::invalid_argument("\"" + decl() + "\" has more parameters than the host passes");
    for (std::size_t i = 0; i < args.size(); ++i) {
        Value const& v = args[i];
        Param const& p = m.sig.params[i];
        if (v.kind != p.kind)
            throw std::invalid_argument("argument " + std::to_string(i + 1) + " of \"" + decl() + "\" is " +
                                        kindName(v.kind) + ", not " + kindName(p.kind));
        // Nil is accepted for any Object parameter. Otherwise the class must match exactly; an
        // instance of a subclass is refused.
        if (p.kind == Kind::Object && !v.object.isNil() && v.object.handle()->cls != p.cls)
            throw std::invalid_argument("argument " + std::to_string(i + 1) + " of \"" + decl() + "\" is not a " +
                                        p.className);
    }
    // On the stack: a compiled host passes its arguments in registers, not on the heap.
    std::array<Slot, kMaxArgs> slots{};
    std::size_t count = 0;
    // The argument strings, released however the call ends.
    struct Temporaries {
        // The destructor releases these creation references whether the call returns or throws,
        // including when a later argument's newString fails before the call starts.
        std::array<REALstring, kMaxArgs> strings{};
        std::size_t count = 0;
        ~Temporaries() {
            for (std::size_t i = 0; i < count; ++i) releaseString(strings[i]);
        }
    } temporaries;
    // The receiver is borrowed: the caller's Object keeps it alive for the call, so no reference
    // is added. A nil receiver is passed as a nil handle.
    if (withReceiver) slots[count++] = Slot{CType::Object, receiver.handle(), nullptr, 0, 0, false};
    for (std::size_t i = 0; i < args.size(); ++i) {
        Value const& v = args[i];
        Slot s{CType::Object, nullptr, nullptr, 0, 0, false};
        switch (m.sig.params[i].kind) {
            case Kind::Object:
                s.object = v.object.handle();
                break;
            case Kind::String:
                s.type = CType::String;
                // A nil string is passed as the nil handle and allocates nothing.
                if (!v.nilString) {
                    s.string = newString(v.text);
                    temporaries.strings[temporaries.count++] = s.string;
                }
                break;
            case Kind::Double: s.type = CType::Double, s.number = v.number; break;
            case Kind::Integer: s.type = CType::Integer, s.integer = v.integer; break;
            case Kind::Currency: s.type = CType::Currency, s.integer = v.integer; break;
            case Kind::Boolean: s.type = CType::Boolean, s.boolean = v.boolean; break;
            // typeOf never yields None for a parameter, so this case only keeps the switch
            // complete.
            case Kind::None: break;
        }
        slots[count++] = s;
    }
    State& s = st();
    // There is one set of per-call lists, so calls cannot overlap.
    if (s.inCall) fatal("a call into the plug-in while another is running");
    s.inCall = true;
    s.lostInCall = false;
    CallResult r;
    // Set from the signature so finishCall knows whether an object or string handle came back.
    r.value.kind = m.sig.result.kind;
    REALobject retObject = nullptr;
    REALstring retString = nullptr;
    HostFunction f = m.entry.function;
    switch (m.sig.result.kind) {
        case Kind::None: dispatch<void>(f, slots.data(), count); break;
        case Kind::Object: retObject = dispatch<REALobject>(f, slots.data(), count); break;
        case Kind::String: retString = dispatch<REALstring>(f, slots.data(), count); break;
        case Kind::Double: r.value.number = dispatch<double>(f, slots.data(), count); break;
        // Integer results travel as 32-bit values.
        case Kind::Integer: r.value.integer = dispatch<std::int32_t>(f, slots.data(), count); break;
        // Currency results are widened into the 64-bit integer field.
        case Kind::Currency: r.value.integer = dispatch<HostCurrency>(f, slots.data(), count); break;
        case Kind::Boolean: r.value.boolean = dispatch<bool>(f, slots.data(), count); break;
    }
    finishCall(r, retObject, retString);
    return r;
}

}  // namespace

// ---- public face

void loadPlugin(std::string const& path) {
    State& s = st();
    // The check is by exact path text, so another spelling of the same file also throws.
    if (s.library) {
        if (path != s.libraryPath) throw std::runtime_error("another plug-in is loaded already");
        return;
    }
    void* lib = nullptr;
    void* entry = nullptr;
#ifdef _WIN32
    // The ANSI variant takes the path bytes as given.
    HMODULE module = LoadLibraryA(path.c_str());
    if (module == nullptr)
        throw std::runtime_error("cannot load the plug-in: Windows error " + std::to_string(GetLastError()));
    // GetProcAddress gives a function pointer type; the entry's own type is restored below.
    FARPROC proc = GetProcAddress(module, PLUGIN_MAIN_NAME);
    if (proc == nullptr) {
        // The library is unloaded again, so a failed load leaves the host state untouched.
        FreeLibrary(module);
        throw std::runtime_error("the plug-in has no " PLUGIN_MAIN_NAME);
    }
    lib = module;
    entry = reinterpret_cast<void*>(proc);
#else
    // RTLD_NOW resolves the plug-in's symbols at load, so missing ones fail here. RTLD_LOCAL keeps
    // its symbols out of the global scope.
    lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) throw std::runtime_error(std::string("cannot load the plug-in: ") + dlerror());
    entry = dlsym(lib, PLUGIN_MAIN_NAME);
    if (entry == nullptr) {
        dlclose(lib);
        throw std::runtime_error("the plug-in has no " PLUGIN_MAIN_NAME);
    }
#endif
    // Recorded before the entry runs, so a loadPlugin with the same path during registration
    // returns at once.
    s.library = lib;
    s.libraryPath = path;
    // The plug-in registers its version, classes and methods through the resolver during this
    // call.
    reinterpret_cast<PluginMainFn>(entry)(&resolve);
}

void* resolve(char const* entryName) {
    static const std::pair<char const*, void*> entries[] = {
        {HOST_ENTRY_REGISTER_VERSION, address<HostRegisterVersionFn>(&svcRegisterVersion)},
        {HOST_ENTRY_NEW_INSTANCE, address<HostNewInstanceFn>(&svcNewInstance)},
        {HOST_ENTRY_RAISE_EXCEPTION, address<HostRaiseExceptionFn>(&svcRaiseException)},
        {HOST_ENTRY_REGISTER_CLASS, address<HostRegisterClassFn>(&svcRegisterClass)},
        {HOST_ENTRY_REGISTER_METHOD, address<HostRegisterMethodFn>(&svcRegisterMethod)},
        {HOST_ENTRY_BUILD_STRING, address<HostBuildStringFn>(&svcBuildString)},
        {HOST_ENTRY_GET_STRING_DATA, address<HostGetStringDataFn>(&svcGetStringData)},
        {HOST_ENTRY_DISPOSE_STRING_DATA, address<HostDisposeStringDataFn>(&svcDisposeStringData)},
    };
    // The plug-in calls this, so no exception may cross it: the lookup allocates nothing, and
    // only the unknown name's message does, on the way to ending the process.
    for (auto const& e : entries)
        if (entryName && std::strcmp(entryName, e.first) == 0) return e.second;
    // A nil name reaches here too and is shown as "(nil)".
    fatal("the plug-in asked for the unknown entry \"" + std::string(entryName ? entryName : "(nil)") + "\"");
}

int32_t registeredPluginVersion() { return st().version; }

// Built-ins have no def and are left out, so this lists only the plug-in's classes, in
// registration order.
std::vector<REALclassDefinition const*> registeredClasses() {
    std::vector<REALclassDefinition const*> out;
    for (auto const& c : st().classes)
        if (c->def) out.push_back(c->def);
    return out;
}

// Case-insensitive. A built-in and an unknown name both give nullptr.
REALclassDefinition const* findClass(std::string const& name) {
    ClassRec* c = classNamed(name);
    return c ? c->def : nullptr;
}

std::vector<HostMethodEntry> registeredModuleMethods() {
    std::vector<HostMethodEntry> out;
    // at cannot throw: every key in moduleOrder was inserted into the map first.
    for (auto const& key : st().moduleOrder) out.push_back(st().moduleMethods.at(key).entry);
    return out;
}

std::uintptr_t dataOffset() { return kDataOffset; }

// On a false return, out is left as it was. Parameter names are not kept.
bool readDeclaration(std::string const& text, Declaration& out) {
    Signature sig;
    if (!parseDeclaration(text, sig)) return false;
    out.name = sig.name;
    out.params.clear();
    for (Param const& p : sig.params) out.params.push_back(Parameter{p.kind, p.className});
    out.result = Parameter{sig.result.kind, sig.result.className};
    return true;
}

// Each copy adds one reference; the destructor gives it back.
Object::Object(Object const& o) : p_(o.p_) { retain(p_); }
Object::~Object() { release(p_); }
// The object's actual class, which may be a subclass of a parameter's class.
std::string Object::className() const { return p_ ? p_->cls->name : std::string(); }
long Object::refCount() const { return p_ ? p_->refs : 0; }
// The same address the plug-in reaches through the dataOffset stored in its class definition.
void* Object::instanceData() const { return p_ ? reinterpret_cast<unsigned char*>(p_) + kDataOffset : nullptr; }

// Copying the Object into the Value adds a reference held as long as the Value lives.
Value obj(Object const& o) {
    Value v;
    v.kind = Kind::Object;
    v.object = o;
    return v;
}
// A Kind::Object value with a nil handle, which invokeMethod accepts for any Object parameter.
Value nilObject() { return obj(Object()); }
Value str(std::string const& s) {
    Value v;
    v.kind = Kind::String;
    v.text = s;
    return v;
}
// Passed to the plug-in as the nil handle instead of an empty string.
Value nilString() {
    Value v;
    v.kind = Kind::String;
    v.nilString = true;
    return v;
}
Value dbl(double d) {
    Value v;
    v.kind = Kind::Double;
    v.number = d;
    return v;
}
// Stored in 64 bits and converted to HostInteger only when the call is made.
Value integer(std::int64_t i) {
    Value v;
    v.kind = Kind::Integer;
    v.integer = i;
    return v;
}
Value currency(std::int64_t c) {
    Value v;
    v.kind = Kind::Currency;
    v.integer = c;
    return v;
}
Value boolean(bool b) {
    Value v;
    v.kind = Kind::Boolean;
    v.boolean = b;
    return v;
}

// Not inside a call, so objects the constructor creates are not tracked per call. A bad_alloc from
// allocObject propagates to the caller.
Object newObject(std::string const& className) {
    ClassRec* cls = classNamed(className);
    if (cls == nullptr) throw std::invalid_argument("no class " + className);
    return Object(allocObject(cls));
}

Object construct(std::string const& className, std::string const& decl, std::vector<Value> const& args,
                 CallResult* result) {
    // If the constructor call throws, o is destroyed on the way out, releasing the new instance.
    Object o = newObject(className);
    CallResult r = call(className, o, decl, args);
    if (result) *result = std::move(r);
    return o;
}

Method bind(std::string const& className, std::string const& decl) {
    // The class name matches in any case; the declaration must match its registered text exactly.
    ClassRec* cls = classNamed(className);
    if (cls == nullptr) throw std::invalid_argument("no class " + className);
    auto it = cls->methods.find(decl);
    if (it == cls->methods.end()) throw std::invalid_argument("class " + className + " has no \"" + decl + "\"");
    // Points into a map node, which stays put because State is never destroyed.
    return Method(&it->second);
}

Method bindModule(std::string const& decl) {
    auto it = st().moduleMethods.find(decl);
    if (it == st().moduleMethods.end()) throw std::invalid_argument("no module method \"" + decl + "\"");
    return Method(&it->second);
}

CallResult call(Method const& m, Object const& receiver, std::vector<Value> const& args) {
    // A module method or an empty Method is refused here.
    if (m.rec_ == nullptr || m.rec_->owner == nullptr) throw std::invalid_argument("not a bound class method");
    // Exact class only: a subclass instance is refused. A nil receiver passes.
    if (!receiver.isNil() && receiver.handle()->cls != m.rec_->owner)
        throw std::invalid_argument("the receiver is not a " + m.rec_->owner->name);
    return invokeMethod(*m.rec_, true, receiver, args);
}

CallResult callModule(Method const& m, std::vector<Value> const& args) {
    if (m.rec_ == nullptr || m.rec_->owner != nullptr) throw std::invalid_argument("not a bound module method");
    // No receiver slot is passed; the nil Object only fills the parameter.
    return invokeMethod(*m.rec_, false, Object(), args);
}

CallResult call(std::string const& className, Object const& receiver, std::string const& decl,
                std::vector<Value> const& args) {
    // Looks the method up again on every call; a bound Method skips that lookup.
    return call(bind(className, decl), receiver, args);
}

CallResult callModule(std::string const& decl, std::vector<Value> const& args) {
    return callModule(bindModule(decl), args);
}

// Affects only the new-instance service the plug-in calls, not newObject.
void refuseNewInstance(std::string const& className) { st().refused = className; }
void fillInstanceData(unsigned char byte) { st().fill = byte; }
// Negative counts switch the failure off, like 0.
void failAllocation(long n) { st().failIn = n < 0 ? 0 : n; }

Stats stats() {
    // The live counts are read from the tables now; the other counters are cumulative since the
    // process started.
    Stats s = st().stats;
    s.liveObjects = static_cast<long>(st().objects.size());
    s.liveStrings = static_cast<long>(st().strings.size());
    s.openStringData = static_cast<long>(st().stringData.size());
    return s;
}

}  // namespace vhost
