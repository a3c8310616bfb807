// Evaluation and printing for vantrel-host. Objects are only ever touched through calls by
// declaration text, chosen among what registration gave the host stand-in.
#include "Session.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <new>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "Parser.h"

namespace vcli {

using vhost::Kind;
using vhost::Value;
using Method = Session::Method;

namespace {

// An error of the line itself: reported, and the run goes on.
class LineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// An exception the plug-in raised: ends the statement.
struct Raised {
    std::string className;
};

// LineError is what run turns into an "error: line N" message and a false result; Raised and
// SyntaxError are caught separately.
[[noreturn]] void fail(std::string const& message) { throw LineError(message); }

// Nil is an Object-kind value with a nil reference, so these two split the Object kind; neither
// holds for a String, a number or a Boolean.
bool isObject(Value const& v) { return v.kind == Kind::Object && !v.object.isNil(); }
bool isNil(Value const& v) { return v.kind == Kind::Object && v.object.isNil(); }

std::string kindName(Kind k) {
    switch (k) {
        case Kind::None: return "no value";
        case Kind::Object: return "an object";
        case Kind::String: return "String";
        case Kind::Double: return "Double";
        case Kind::Integer: return "Integer";
        case Kind::Currency: return "Currency";
        case Kind::Boolean: return "Boolean";
    }
    return "?";
}

// Gives the class name for a live object, "Nil" for a nil reference and the kind's name otherwise;
// every mismatch message is built from it.
std::string typeName(Value const& v) {
    if (v.kind != Kind::Object) return kindName(v.kind);
    return v.object.isNil() ? "Nil" : v.object.className();
}

std::string typeList(std::vector<Value> const& args) {
    std::string s = "(";
    // Example: an Integer and a nil object give "(Integer, Nil)".
    for (std::size_t i = 0; i < args.size(); ++i) s += (i ? ", " : "") + typeName(args[i]);
    return s + ")";
}

// What passing v for p costs: 0 as it is, 1 an Integer widened to a Double, -1 not at all.
int cost(Value const& v, vhost::Parameter const& p) {
    // A Nil argument fits any Object parameter at cost 0; a live object fits only when its class
    // name matches the parameter's class name by sameName.
    if (p.kind == Kind::Object) {
        if (v.kind != Kind::Object) return -1;
        return v.object.isNil() || sameName(v.object.className(), p.className) ? 0 : -1;
    }
    if (v.kind == p.kind) return 0;
    // Only Integer to Double widens; a Double for an Integer parameter, or a Currency for a Double
    // one, gives -1.
    return v.kind == Kind::Integer && p.kind == Kind::Double ? 1 : -1;
}

// The declaration named name that takes args at the least cost; nullptr when none does.
Method const* choose(std::vector<Method> const& methods, std::string const& name, std::vector<Value> const& args) {
    Method const* best = nullptr;
    int bestCost = INT_MAX;
    bool tie = false;
    for (Method const& m : methods) {
        // Declarations of another name or arity are skipped before any cost is summed, so indexing
        // params by argument position is in range here and in passAs.
        if (!sameName(m.decl.name, name) || m.decl.params.size() != args.size()) continue;
        int total = 0;
        for (std::size_t i = 0; i < args.size() && total >= 0; ++i) {
            int c = cost(args[i], m.decl.params[i]);
            // Once an argument fails, total stays -1 and the loop stops early.
            total = c < 0 ? -1 : total + c;
        }
        if (total < 0) continue;
        // Example: Pow(2, 3) against Pow(Double, Double) costs 2 and against Pow(Integer, Double)
        // costs 1, so the second is chosen.
        if (total < bestCost) {
            best = &m;
            bestCost = total;
            tie = false;
        } else if (total == bestCost) {
            tie = true;
        }
    }
    // Equally cheap declarations are an error, not a pick by registration order.
    if (best && tie) fail("more than one declaration of " + name + " takes " + typeList(args));
    return best;
}

bool hasName(std::vector<Method> const& methods, std::string const& name) {
    for (Method const& m : methods)
        if (sameName(m.decl.name, name)) return true;
    return false;
}

// The arguments as the chosen declaration takes them.
std::vector<Value> passAs(Method const& m, std::vector<Value> args) {
    // Relies on args having m's parameter count, which choose ensures; every other value passes
    // unchanged.
    for (std::size_t i = 0; i < args.size(); ++i)
        if (m.decl.params[i].kind == Kind::Double && args[i].kind == Kind::Integer)
            args[i] = vhost::dbl(static_cast<double>(args[i].integer));
    return args;
}

Value outcome(vhost::CallResult r) {
    // Only the first raised class is kept, and a raise wins over any value, which is dropped.
    if (!r.raised.empty()) throw Raised{r.raised.front()};
    return std::move(r.value);
}

// The host's Integer arithmetic wraps at 64 bits.
std::int64_t wrapped(std::uint64_t u) { return static_cast<std::int64_t>(u); }

double asDouble(Value const& v) {
    switch (v.kind) {
        case Kind::Integer: return static_cast<double>(v.integer);
        // Currency holds ten-thousandths in its integer: 123456 is 12.3456.
        case Kind::Currency: return static_cast<double>(v.integer) / 10000.0;
        // Reached for Double only; callers check isNumber first.
        default: return v.number;
    }
}
bool isNumber(Value const& v) {
    return v.kind == Kind::Integer || v.kind == Kind::Double || v.kind == Kind::Currency;
}

char const* opText(Op op) {
    switch (op) {
        case Op::Eq: return "=";
        case Op::Ne: return "<>";
        case Op::Lt: return "<";
        case Op::Le: return "<=";
        case Op::Gt: return ">";
        case Op::Ge: return ">=";
        case Op::Add: return "+";
        case Op::Sub: return "-";
        case Op::Mul: return "*";
        case Op::Div: return "/";
        case Op::Pow: return "^";
        case Op::Neg: return "-";
    }
    return "?";
}

[[noreturn]] void noOperator(Op op, Value const& l, Value const& r) {
    fail(std::string("no operator ") + opText(op) + " for " + typeName(l) + " and " + typeName(r));
}

bool isComparison(Op op) { return op == Op::Eq || op == Op::Ne || op == Op::Lt || op == Op::Le || op == Op::Gt || op == Op::Ge; }

bool holds(Op op, int c) {
    switch (op) {
        case Op::Eq: return c == 0;
        case Op::Ne: return c != 0;
        case Op::Lt: return c < 0;
        case Op::Le: return c <= 0;
        case Op::Gt: return c > 0;
        // Ge is the comparison left over; holds is only called with comparison operators.
        default: return c >= 0;
    }
}

template <class T>
int threeWay(T a, T b) {
    // Uses only operator<, so a NaN would give 0; plainCompare screens NaN out before this.
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Currency units against a whole number, exactly: c = q * 10000 + rest with 0 <= rest < 10000.
int currencyVersusInteger(std::int64_t c, std::int64_t i) {
    // C++ division truncates toward zero, so for a negative c the quotient is moved down to the
    // floor. Example: c = -15000 (-1.5), i = -2: q = -1, rest = -5000, q becomes -2 and equals i;
    // the remainder is nonzero, so the result is 1, that is -1.5 > -2.
    std::int64_t q = c / 10000, rest = c % 10000;
    if (rest < 0) --q;
    if (q != i) return threeWay(q, i);
    // With equal floors, c is above i exactly when it has a fractional part.
    return c % 10000 != 0 ? 1 : 0;
}

int textCompare(std::string const& a, std::string const& b) {
    // The host compares text without regard to case.
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        // Case folding goes byte by byte through tolower, so only single-byte letters match across
        // case.
        int x = std::tolower(static_cast<unsigned char>(a[i])), y = std::tolower(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    // A common prefix leaves the shorter text less: "ab" < "ABC".
    return threeWay(a.size(), b.size());
}

Value plainCompare(Op op, Value const& l, Value const& r) {
    // Objects and Booleans support only = and <>; an ordering on them falls through to the number
    // check and is reported as no operator.
    bool eqOnly = op == Op::Eq || op == Op::Ne;
    if (l.kind == Kind::Object && r.kind == Kind::Object && eqOnly)  // references, as the host compares them
        return vhost::boolean(holds(op, l.object == r.object ? 0 : 1));
    if (l.kind == Kind::Boolean && r.kind == Kind::Boolean && eqOnly)
        return vhost::boolean(holds(op, l.boolean == r.boolean ? 0 : 1));
    if (l.kind == Kind::String && r.kind == Kind::String) return vhost::boolean(holds(op, textCompare(l.text, r.text)));
    if (!isNumber(l) || !isNumber(r)) noOperator(op, l, r);
    if (l.kind == Kind::Integer && r.kind == Kind::Integer) return vhost::boolean(holds(op, threeWay(l.integer, r.integer)));
    if (l.kind == Kind::Currency && r.kind == Kind::Currency)
        return vhost::boolean(holds(op, threeWay(l.integer, r.integer)));
    // Currency against Integer compares exactly in units instead of through double, which would
    // round large values.
    if (l.kind == Kind::Currency && r.kind == Kind::Integer)
        return vhost::boolean(holds(op, currencyVersusInteger(l.integer, r.integer)));
    if (l.kind == Kind::Integer && r.kind == Kind::Currency)
        return vhost::boolean(holds(op, -currencyVersusInteger(r.integer, l.integer)));
    double a = asDouble(l), b = asDouble(r);
    // A NaN operand makes every comparison false except <>.
    if (std::isnan(a) || std::isnan(b)) return vhost::boolean(op == Op::Ne);
    return vhost::boolean(holds(op, threeWay(a, b)));
}

Value plainArithmetic(Op op, Value const& l, Value const& r) {
    if (op == Op::Add && l.kind == Kind::String && r.kind == Kind::String) return vhost::str(l.text + r.text);
    if (!isNumber(l) || !isNumber(r)) noOperator(op, l, r);
    auto u = [](std::int64_t x) { return static_cast<std::uint64_t>(x); };
    bool whole = l.kind == Kind::Integer && r.kind == Kind::Integer;
    // money means Currency mixed with Integer or Currency under + or -; anything with a Double,
    // and *, / and ^ with a Currency, go through double.
    bool money = (l.kind == Kind::Currency || r.kind == Kind::Currency) && l.kind != Kind::Double &&
                 r.kind != Kind::Double && (op == Op::Add || op == Op::Sub);
    if (money) {
        // An Integer is scaled to units first: Currency 1.5 (15000) + Integer 2 gives 15000 +
        // 20000 = 35000, printed as 3.5000.
        std::uint64_t a = l.kind == Kind::Currency ? u(l.integer) : u(l.integer) * 10000u;
        std::uint64_t b = r.kind == Kind::Currency ? u(r.integer) : u(r.integer) * 10000u;
        return vhost::currency(wrapped(op == Op::Add ? a + b : a - b));
    }
    // Integer +, - and * stay Integer and wrap, done in unsigned so overflow stays defined; / and
    // ^ of two Integers give a Double, so 7 / 2 is 3.5.
    if (whole && op == Op::Add) return vhost::integer(wrapped(u(l.integer) + u(r.integer)));
    if (whole && op == Op::Sub) return vhost::integer(wrapped(u(l.integer) - u(r.integer)));
    if (whole && op == Op::Mul) return vhost::integer(wrapped(u(l.integer) * u(r.integer)));
    double a = asDouble(l), b = asDouble(r);
    switch (op) {
        case Op::Add: return vhost::dbl(a + b);
        case Op::Sub: return vhost::dbl(a - b);
        case Op::Mul: return vhost::dbl(a * b);
        // Division follows IEEE doubles: 1 / 0 gives infinity, 0 / 0 gives NaN.
        case Op::Div: return vhost::dbl(a / b);
        // Pow is the only arithmetic operator left at this point.
        default: return vhost::dbl(std::pow(a, b));
    }
}

char const* operatorMethod(Op op) {
    switch (op) {
        case Op::Add: return "Operator_Add";
        case Op::Sub: return "Operator_Subtract";
        case Op::Mul: return "Operator_Multiply";
        case Op::Div: return "Operator_Divide";
        case Op::Pow: return "Operator_Power";
        default: return "Operator_Compare";
    }
}

}  // namespace

class Session::Evaluator {
public:
    // Holds the session for its variables and method tables; run builds a fresh one for each
    // statement.
    explicit Evaluator(Session& s) : s_(s) {}

    // A value of an expression used as an operand, argument or assigned value.
    Value value(Expr const& e) {
        // Kind::None only comes from a call with no result, and is accepted only as a whole
        // statement's value.
        Value v = eval(e);
        if (v.kind == Kind::None) fail("the call gives no value");
        return v;
    }

    // Operators, members and unary minus take their first operand through `operand`; a long
    // line chains them deep there (1+1+...+1, - - -x), so the chain is walked in a loop and
    // only nesting recurses.
    Value eval(Expr const& top) {
        std::vector<Expr const*> chain;
        Expr const* e = &top;
        // Example: a - b - c has the inner a - b as the outer node's operand; chain holds [outer,
        // inner], e ends at a, and the loop below applies inner, then outer.
        while (e->tag == Expr::Tag::Binary || e->tag == Expr::Tag::Member || e->tag == Expr::Tag::Unary) {
            chain.push_back(e);
            e = e->operand.get();
        }
        if (chain.empty()) return single(top);
        // The deepest operand must give a value.
        Value v = value(*e);
        for (std::size_t i = chain.size(); i-- > 0;) {
            v = applied(*chain[i], std::move(v));
            // Only the outermost link (i == 0) may give no value, so x.DecFree() alone is accepted
            // while x.DecFree().Str() fails.
            if (i > 0 && v.kind == Kind::None) fail("the call gives no value");
        }
        return v;
    }

    // Str, then two spaces and DecStr in parentheses, where the class declares them. A Str
    // that raises (a fixed text too long to write) says so and leaves the exact value to
    // show: the statement itself did not raise.
    std::string objectText(Value const& v) {
        std::vector<Method> const& ms = methodsOf(v);
        Method const* str = choose(ms, "Str", {});
        Method const* exact = choose(ms, "DecStr", {});
        // Without a Str that returns a String, the object prints as its class name in angle
        // brackets.
        if (str == nullptr || str->decl.result.kind != Kind::String) return "<" + v.object.className() + ">";
        // Calls the host directly rather than through outcome, so a raise here is shown as text
        // and does not become Raised.
        vhost::CallResult shown = vhost::call(v.object.className(), v.object, str->text, {});
        std::string text = shown.raised.empty() ? std::move(shown.value.text) : "(Str refused)";
        // DecStr goes through call, so an exception it raises ends the statement as "raised
        // <class>".
        if (exact && exact->decl.result.kind == Kind::String) text += "  (" + call(v, *exact, {}).text + ")";
        return text;
    }

private:
    // A node that is not a chain link.
    Value single(Expr const& e) {
        switch (e.tag) {
            case Expr::Tag::Integer: return vhost::integer(e.integer);
            case Expr::Tag::Double: return vhost::dbl(e.number);
            case Expr::Tag::String: return vhost::str(e.text);
            case Expr::Tag::Boolean: return vhost::boolean(e.boolean);
            case Expr::Tag::Nil: return vhost::nilObject();
            case Expr::Tag::Name: return name(e.text);
            // All arguments are evaluated, left to right, before a declaration is chosen by their
            // types.
            case Expr::Tag::Call: return moduleCall(e.text, values(e.args));
            case Expr::Tag::New: return construct(e.text, values(e.args));
            case Expr::Tag::Convert: return convert(value(*e.operand), e.text);
            case Expr::Tag::Currency: {
                Value t = value(*e.operand);
                std::int64_t units = 0;
                // The operand is evaluated first; a non-String or text currencyFromText rejects
                // fails the line.
                if (t.kind != Kind::String || !currencyFromText(t.text, units))
                    fail("Currency takes decimal text with at most 4 places that fits 64 bits");
                return vhost::currency(units);
            }
            default: break;
        }
        fail("unknown expression");
    }

    // A chain link applied to the value of its first operand.
    Value applied(Expr const& e, Value first) {
        if (e.tag == Expr::Tag::Unary) return negate(first);
        if (e.tag == Expr::Tag::Member) return methodCall(first, e.text, values(e.args));
        // The right operand is evaluated after the left one, so a call inside it runs second.
        Value r = value(*e.right);
        return isComparison(e.op) ? compare(e.op, first, r) : arithmetic(e.op, first, r);
    }

    std::vector<Value> values(std::vector<ExprPtr> const& es) {
        std::vector<Value> out;
        for (auto const& e : es) out.push_back(value(*e));
        return out;
    }

    std::vector<Method> const& methodsOf(Value const& v) {
        // Shared empty table for a class with no entry, so the returned reference stays valid.
        static const std::vector<Method> none;
        auto it = s_.classMethods_.find(v.object.className());
        return it == s_.classMethods_.end() ? none : it->second;
    }

    Value call(Value const& self, Method const& m, std::vector<Value> args) {
        // Integers are widened where m takes Doubles, and a raise turns into Raised.
        return outcome(vhost::call(self.object.className(), self.object, m.text, passAs(m, std::move(args))));
    }

    Value name(std::string const& n) {
        auto it = s_.variables_.find(n);
        // A variable takes precedence over a module method of the same name.
        if (it != s_.variables_.end()) return it->second;
        // A bare module method name is a call with no arguments; if no declaration takes none,
        // moduleCall reports that none takes ().
        if (hasName(s_.moduleMethods_, n)) return moduleCall(n, {});
        fail("unknown name " + n);
    }

    Value moduleCall(std::string const& n, std::vector<Value> args) {
        Method const* m = choose(s_.moduleMethods_, n, args);
        if (m == nullptr) {
            // Tells an unknown name apart from a known one with no fitting declaration.
            if (!hasName(s_.moduleMethods_, n)) fail("unknown method " + n);
            fail("no declaration of " + n + " takes " + typeList(args));
        }
        return outcome(vhost::callModule(m->text, passAs(*m, std::move(args))));
    }

    Value methodCall(Value const& self, std::string const& n, std::vector<Value> args) {
        // Numbers, Strings, Booleans and Nil have no methods.
        if (!isObject(self)) fail(typeName(self) + " has no method " + n);
        Method const* m = choose(methodsOf(self), n, args);
        if (m == nullptr) {
            if (!hasName(methodsOf(self), n)) fail(self.object.className() + " has no method " + n);
            fail("no declaration of " + self.object.className() + "." + n + " takes " + typeList(args));
        }
        return call(self, *m, std::move(args));
    }

    std::string className(std::string const& n) {
        // Returns the registered spelling, so later lookups use the class's own name rather than
        // the typed one.
        REALclassDefinition const* c = vhost::findClass(n);
        if (c == nullptr) fail("unknown class " + n);
        return c->name;
    }

    // New C runs the class constructor and, where declared, "Constructor()"; New C(args)
    // the constructor declaration that takes args.
    Value construct(std::string const& n, std::vector<Value> args) {
        std::string cls = className(n);
        Value self = vhost::obj(vhost::newObject(cls));
        // A nil result means the host did not create the object; no constructor declaration is
        // tried then.
        if (self.object.isNil()) fail("the host made no " + cls);
        // With no arguments, a missing Constructor() is accepted; with arguments, a declaration
        // that takes them is required.
        Method const* m = choose(methodsOf(self), "Constructor", args);
        if (m == nullptr && !args.empty()) fail("no constructor of " + cls + " takes " + typeList(args));
        // The constructor's result is discarded; a raise from it ends the statement as Raised.
        if (m) call(self, *m, std::move(args));
        return self;
    }

    Value convert(Value const& v, std::string const& type) {
        if (sameName(type, "Double")) {
            // Any number converts directly: Currency 123456 gives 12.3456.
            if (isNumber(v)) return vhost::dbl(asDouble(v));
            if (isObject(v))
                for (Method const& m : methodsOf(v))
                    if (sameName(m.decl.name, "Operator_Convert") && m.decl.params.empty() &&
                        m.decl.result.kind == Kind::Double)
                        return call(v, m, {});
            fail("no conversion of " + typeName(v) + " to Double");
        }
        // The class name is checked even for Nil, which then passes through unchanged.
        std::string cls = className(type);
        if (isNil(v)) return v;
        if (isObject(v)) {
            // An object converts only through its own no-argument Operator_Convert declared to
            // give the target class.
            for (Method const& m : methodsOf(v))
                if (sameName(m.decl.name, "Operator_Convert") && m.decl.params.empty() &&
                    m.decl.result.kind == Kind::Object && sameName(m.decl.result.className, cls))
                    return call(v, m, {});
            fail("no conversion of " + typeName(v) + " to " + cls);
        }
        // A plain value goes the other way: a new target object takes it through
        // Operator_Convert(v) declared with no result, e.g. CType(1.5, Decimal) uses a Decimal's
        // Operator_Convert(Double).
        Value target = vhost::obj(vhost::newObject(cls));
        Method const* m = choose(methodsOf(target), "Operator_Convert", {v});
        if (m == nullptr || m->decl.result.kind != Kind::None) fail("no conversion of " + typeName(v) + " to " + cls);
        call(target, *m, {v});
        return target;
    }

    Value negate(Value const& v) {
        switch (v.kind) {
            // Negation in unsigned: INT64_MIN comes back as itself.
            case Kind::Integer: return vhost::integer(wrapped(0u - static_cast<std::uint64_t>(v.integer)));
            case Kind::Currency: return vhost::currency(wrapped(0u - static_cast<std::uint64_t>(v.integer)));
            case Kind::Double: return vhost::dbl(-v.number);
            default: break;
        }
        if (isObject(v))
            if (Method const* m = choose(methodsOf(v), "Operator_Negate", {})) return call(v, *m, {});
        fail("no operator - for " + typeName(v));
    }

    // The left operand's method by the right one's type, else the right operand's Right form.
    Value arithmetic(Op op, Value const& l, Value const& r) {
        if (!isObject(l) && !isObject(r)) {
            // Without live objects, Nil on either side is an error before plain arithmetic.
            if (isNil(l) || isNil(r)) noOperator(op, l, r);
            return plainArithmetic(op, l, r);
        }
        std::string name = operatorMethod(op);
        if (isObject(l))
            if (Method const* m = choose(methodsOf(l), name, {r})) return call(l, *m, {r});
        if (isObject(r))
            if (Method const* m = choose(methodsOf(r), name + "Right", {l})) return call(r, *m, {l});
        noOperator(op, l, r);
    }

    // Operator_Compare of the left object, else of the right one with its sign turned.
    Value compare(Op op, Value const& l, Value const& r) {
        if (isObject(l))
            if (Method const* m = choose(methodsOf(l), "Operator_Compare", {r}))
                return vhost::boolean(holds(op, sign(call(l, *m, {r}))));
        if (isObject(r))
            if (Method const* m = choose(methodsOf(r), "Operator_Compare", {l}))
                return vhost::boolean(holds(op, -sign(call(r, *m, {l}))));
        // Objects with no fitting Operator_Compare still compare by reference for = and <>.
        return plainCompare(op, l, r);
    }

    static int sign(Value const& v) {
        if (v.kind != Kind::Integer) fail("Operator_Compare gives no Integer");
        // Only the sign counts: -5 becomes -1, 7 becomes 1.
        return threeWay(v.integer, std::int64_t{0});
    }

    Session& s_;
};

bool Session::NameLess::operator()(std::string const& a, std::string const& b) const {
    // Case-insensitive, so variables x and X share one entry, and class names match the same way.
    return textCompare(a, b) < 0;
}

Session::Session(std::ostream& out, std::ostream& err) : out_(out), err_(err) {
    for (REALclassDefinition const* c : vhost::registeredClasses()) {
        // Every registered class gets an entry, even one whose declarations all fail to read, and
        // only from its own method table.
        std::vector<Method>& ms = classMethods_[c->name];
        for (std::uint32_t i = 0; i < c->methodCount; ++i) {
            Method m{c->methods[i].declaration, {}};
            // Declarations readDeclaration rejects are left out, so they cannot be called, though
            // listRegistrations still prints them.
            if (vhost::readDeclaration(m.text, m.decl)) ms.push_back(std::move(m));
        }
    }
    for (HostMethodEntry const& e : vhost::registeredModuleMethods()) {
        Method m{e.declaration, {}};
        if (vhost::readDeclaration(m.text, m.decl)) moduleMethods_.push_back(std::move(m));
    }
}

Session::~Session() = default;

bool Session::run(std::string const& line, long lineNumber) {
    std::string message;
    try {
        Statement st = parseLine(line);
        // Blank and comment lines parse to Empty and count as success.
        if (st.tag == Statement::Tag::Empty) return true;
        Evaluator ev(*this);
        if (st.tag == Statement::Tag::Assign) {
            // A variable would shadow the bare-name call of that method, so such an assignment is
            // refused.
            if (hasName(moduleMethods_, st.name)) fail(st.name + " is a method, not a variable");
            // Evaluated before storing, so a failing expression leaves any old value in place.
            Value v = ev.value(*st.expr);
            variables_[st.name] = std::move(v);
            return true;
        }
        Value v = ev.eval(*st.expr);
        std::string text;
        switch (v.kind) {
            // A statement whose call gives no value prints nothing.
            case Kind::None: return true;
            case Kind::String: text = v.text; break;
            case Kind::Integer: text = std::to_string(v.integer); break;
            case Kind::Double: text = doubleText(v.number); break;
            case Kind::Boolean: text = v.boolean ? "True" : "False"; break;
            case Kind::Currency: text = currencyText(v.integer); break;
            case Kind::Object: text = v.object.isNil() ? "Nil" : ev.objectText(v); break;
        }
        out_ << text << '\n';
        return true;
    } catch (Raised const& r) {
        // A raise from the plug-in is output, not an error: the line still counts as succeeding.
        out_ << "raised " << r.className << '\n';
        return true;
    } catch (SyntaxError const& e) {
        message = e.what();
    } catch (LineError const& e) {
        message = e.what();
    } catch (std::invalid_argument const& e) {
        // Host refusals arrive as invalid_argument.
        message = std::string("the host refused the call: ") + e.what();
    } catch (std::bad_alloc const&) {
        // The line's tree and values are gone by now, and the host undid its call.
        message = "out of memory";
    }
    out_.flush();  // keeps the two streams in order when they go to one place
    err_ << "error: line " << lineNumber << ": " << message << std::endl;
    // False marks the line as having an error; the caller still runs further lines.
    return false;
}

std::string doubleText(double d) {
    char buf[64];
    // to_chars with no format gives the shortest text that reads back to the same double: 0.1 is
    // "0.1".
    auto r = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, r.ptr);
}

std::string currencyText(std::int64_t units) {
    // The magnitude is taken in unsigned so INT64_MIN has one.
    std::uint64_t mag = units < 0 ? 0u - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
    std::string frac = std::to_string(mag % 10000u);
    // The fraction is padded to 4 digits: -15000 gives "-1.5000", 5 gives "0.0005".
    return (units < 0 ? "-" : "") + std::to_string(mag / 10000u) + "." + std::string(4 - frac.size(), '0') + frac;
}

bool currencyFromText(std::string const& text, std::int64_t& units) {
    std::size_t i = 0;
    bool negative = false;
    // One optional sign, then digits with at most one point.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::uint64_t mag = 0;
    int digits = 0, places = -1;  // places: -1 before the point
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c == '.' && places < 0) {
            places = 0;
            continue;
        }
        // A second point is not a digit and fails; places == 4 rejects a fifth decimal digit.
        if (c < '0' || c > '9' || places == 4) return false;
        // Checked before multiplying, so mag * 10 + 9 cannot overflow.
        if (mag > (UINT64_MAX - 9) / 10) return false;
        mag = mag * 10 + static_cast<std::uint64_t>(c - '0');
        ++digits;
        if (places >= 0) ++places;
    }
    // Text with no digits, such as "" or "-.", fails.
    if (digits == 0) return false;
    // Scales to units: "12.3" has mag 123 and one place, times 1000 gives 123000; "5." and "5"
    // give 50000.
    for (int p = places < 0 ? 0 : places; p < 4; ++p) {
        if (mag > UINT64_MAX / 10) return false;
        mag *= 10;
    }
    // A negative may reach INT64_MAX + 1 in magnitude, which is INT64_MIN units.
    std::uint64_t limit = static_cast<std::uint64_t>(INT64_MAX) + (negative ? 1u : 0u);
    if (mag > limit) return false;
    // units is written only on success.
    units = negative ? wrapped(0u - mag) : static_cast<std::int64_t>(mag);
    return true;
}

void listRegistrations(std::ostream& out) {
    // Prints the raw declaration texts in registration order, including ones the session skipped.
    for (REALclassDefinition const* c : vhost::registeredClasses()) {
        out << "class " << c->name;
        if (c->superName) out << " inherits " << c->superName;
        out << '\n';
        for (std::uint32_t i = 0; i < c->methodCount; ++i) out << "  " << c->methods[i].declaration << '\n';
    }
    out << "module\n";
    for (HostMethodEntry const& m : vhost::registeredModuleMethods()) out << "  " << m.declaration << '\n';
}

}  // namespace vcli
