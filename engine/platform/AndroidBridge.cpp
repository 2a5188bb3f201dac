/*
 * Imitates the small part of Java's Android API that this engine calls: the current activity, the
 * vibrator, vibration effects, the SDK level and the default locale. A static table describes
 * classes and members with the API level each needs, and handlers answer from the settings in
 * AndroidDevice, which belongs to the current runtime. Each bridge call goes through run, which
 * looks up the class, then the member, calls the handler and keeps a record of the outcome.
 * Handlers report Java errors by throwing JavaThrow, which run turns into AndroidJavaException.
 */
#include "engine/platform/AndroidBridge.h"

#include "engine/core/Runtime.h"
#include "engine/platform/JavaObjectState.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>

namespace engine {
namespace {

using Type = JavaValue::Type;
using Args = std::vector<JavaValue>;
// Declared early because the handler types below take it by reference, while its definition needs
// nothing from them.
struct AndroidDevice;

// Thrown by the handlers with the Java exception's text; the bridge adds the method that was called.
struct JavaThrow {
    // Exception class and message joined by a colon, as raise builds it; lookupClass also throws
    // one with plain text and no Java class.
    std::string text;
};
// Being noreturn lets callers such as lookupMethod end in it without a return statement.
[[noreturn]] void raise(std::string_view exception, std::string_view message) {
    throw JavaThrow{fmt::format("{0}: {1}", exception, message)};
}
[[noreturn]] void illegalArgument(std::string_view message) {
    raise("java.lang.IllegalArgumentException", message);
}

// --- the table of classes ---

struct Param {
    Type type;
    std::string className;  // objects only
};
using Handler = std::function<JavaValue(AndroidDevice&, const JavaObjectState* self, const Args&)>;
// One overload. The handler runs only after the arguments matched params and the device level
// reached minApi, so it may index its arguments without checking their number.
struct Method {
    std::vector<Param> params;
    int minApi = 1;
    Handler fn;
};
struct Field {
    int minApi = 1;
    std::function<JavaValue(AndroidDevice&)> read;
};
// Members are grouped by name, with the overloads of a method in one vector. The transparent
// comparator std::less<> lets find take a string_view without building a string.
struct ClassSpec {
    int minApi = 1;
    std::map<std::string, Field, std::less<>> staticFields;
    std::map<std::string, std::vector<Method>, std::less<>> staticMethods;
    std::map<std::string, std::vector<Method>, std::less<>> methods;
};

constexpr const char* kActivity = "android.app.Activity";
constexpr const char* kVibrator = "android.os.Vibrator";
constexpr const char* kEffect = "android.os.VibrationEffect";
constexpr const char* kVersion = "android.os.Build$VERSION";
constexpr const char* kLocale = "java.util.Locale";

// The simulated device: its settings, the record of calls, and the objects handed out so far.
// Changing options affects the next call, since handlers read them when they run.
struct AndroidDevice : RuntimeModule {
    AndroidDeviceOptions options;
    std::vector<AndroidCall> calls;
    // Shared by all kinds of object, so ids follow creation order across classes, and clearCalls
    // does not reset it.
    int nextId = 1;
    // Created on first request and then reused, so repeated lookups give the same object with the
    // same id.
    JavaValue::ObjectRef activity, vibrator;

    JavaValue::ObjectRef make(std::string className, std::string description) {
        auto o = std::make_shared<JavaObjectState>();
        o->className = std::move(className);
        o->id = nextId++;
        o->description = std::move(description);
        return o;
    }
    [[nodiscard]] bool isAndroid() const {
        // An explicit setting wins, even false on a real Android platform; only an unset one falls
        // back to the runtime's platform.
        return options.isAndroid.value_or(Runtime::current().options().platform == RuntimePlatform::Android);
    }
};

AndroidDevice& device() { return Runtime::current().module<AndroidDevice>(); }

std::string listText(const Args& args) {
    std::string out;
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) out += ", ";
        out += args[i].toString();
    }
    return out;
}

std::string paramText(const Param& p) {
    return p.type == Type::Object ? p.className : JavaValue::typeName(p.type);
}

// Text of a declared overload, used in messages; the version below does the same for the types
// actually passed, so the two can be compared side by side.
std::string signature(std::string_view name, const std::vector<Param>& params) {
    std::string out = fmt::format("{0}(", name);
    for (size_t i = 0; i < params.size(); ++i) out += (i ? ", " : "") + paramText(params[i]);
    return out + ")";
}

std::string signature(std::string_view name, const Args& args) {
    std::string out = fmt::format("{0}(", name);
    for (size_t i = 0; i < args.size(); ++i) out += (i ? ", " : "") + args[i].typeName();
    return out + ")";
}

// Decides whether one argument fits one parameter. Types must be equal, with no widening: an Int
// does not fit a Long parameter. Objects must have exactly the named class. Null fits strings,
// arrays and objects but not numbers, so handlers taking those types must deal with null
// themselves.
bool matches(const Param& p, const JavaValue& a) {
    if (a.isNull())
        return p.type == Type::String || p.type == Type::LongArray || p.type == Type::IntArray ||
               p.type == Type::Object;
    if (a.type() != p.type) return false;
    return p.type != Type::Object || a.asObject()->className == p.className;
}

// --- checks Android makes on vibration arguments ---

void checkAmplitude(std::int64_t a) {
    // Zero is refused here, for a one-shot effect, while checkWaveform accepts it: within a
    // pattern it can stand for a silent stretch.
    if (a != -1 && (a < 1 || a > 255))
        illegalArgument(
            fmt::format("amplitude must be DEFAULT_AMPLITUDE (-1) or between 1 and 255 (was {0})", a));
}

// Shared by both createWaveform overloads; amplitudes is a null pointer for the one without them.
// The checks run in a fixed order, and the first that fails decides the exception and its text.
void checkWaveform(const JavaValue& timingsValue, const std::vector<std::int32_t>* amplitudes,
                   std::int32_t repeat) {
    if (timingsValue.isNull()) raise("java.lang.NullPointerException", "timings is null");
    const auto& timings = timingsValue.asLongArray();
    if (timings.empty()) illegalArgument("timings must not be empty");
    if (amplitudes && amplitudes->size() != timings.size())
        illegalArgument(fmt::format("timings and amplitudes must have the same length ({0} and {1})",
                                    timings.size(), amplitudes->size()));
    // Timings of {0, 0} are refused because nothing would ever play, whereas {0, 200} passes.
    bool anyTime = false;
    for (auto t : timings) {
        if (t < 0) illegalArgument(fmt::format("timings must not be negative (was {0})", t));
        anyTime = anyTime || t > 0;
    }
    if (!anyTime) illegalArgument("at least one timing must be greater than zero");
    if (amplitudes)
        for (auto a : *amplitudes)
            if (a < -1 || a > 255)
                illegalArgument(fmt::format(
                    "amplitudes must be DEFAULT_AMPLITUDE (-1) or between 0 and 255 (was {0})", a));
    // With 3 timings, -1 to 2 are accepted and 3 is refused. The cast to a signed type matters:
    // compared as size_t, -1 would become a huge number and fail the test.
    if (repeat < -1 || repeat >= static_cast<std::int32_t>(timings.size()))
        illegalArgument(
            fmt::format("repeat index {0} is out of range for {1} timings", repeat, timings.size()));
}

// Makes a new object for each effect, with the factory call and its arguments kept as its
// description.
JavaValue makeEffect(AndroidDevice& d, std::string description) {
    return d.make(kEffect, "VibrationEffect." + description);
}

// --- the members; each handler gets arguments that already match its parameter types ---

JavaValue currentActivity(AndroidDevice& d) {
    if (!d.activity) d.activity = d.make(kActivity, kActivity);
    return d.activity;
}

// Reads the setting on each access, so a level changed by setApiLevel shows at once.
JavaValue sdkInt(AndroidDevice& d) { return d.options.apiLevel; }

JavaValue getSystemService(AndroidDevice& d, const JavaObjectState*, const Args& a) {
    // Null matches a String parameter, so it arrives here and has to be caught before asString.
    if (a[0].isNull()) raise("java.lang.NullPointerException", "the service name is null");
    if (a[0].asString() != "vibrator") return {};  // Android answers null for services it does not know
    if (!d.vibrator) d.vibrator = d.make(kVibrator, kVibrator);
    return d.vibrator;
}

JavaValue createOneShot(AndroidDevice& d, const JavaObjectState*, const Args& a) {
    // A one-shot needs at least 1 ms; vibrateFor below also lets 0 through.
    if (a[0].asLong() <= 0) illegalArgument(fmt::format("timing must be positive (was {0})", a[0].asLong()));
    checkAmplitude(a[1].asInt());
    return makeEffect(d, fmt::format("createOneShot({0})", listText(a)));
}

JavaValue createWaveformWithAmplitudes(AndroidDevice& d, const JavaObjectState*, const Args& a) {
    // Checked before the timings, because the next line takes the address of the array inside this
    // value. When both are null, the message is therefore about amplitudes.
    if (a[1].isNull()) raise("java.lang.NullPointerException", "amplitudes is null");
    checkWaveform(a[0], &a[1].asIntArray(), a[2].asInt());
    return makeEffect(d, fmt::format("createWaveform({0})", listText(a)));
}

JavaValue createWaveform(AndroidDevice& d, const JavaObjectState*, const Args& a) {
    checkWaveform(a[0], nullptr, a[1].asInt());
    return makeEffect(d, fmt::format("createWaveform({0})", listText(a)));
}

JavaValue createPredefined(AndroidDevice& d, const JavaObjectState*, const Args& a) {
    // Ids outside this list are refused, so 5 passes and 6 does not.
    static constexpr int kKnown[] = {0, 1, 2, 3, 4, 5, 21};
    if (std::find(std::begin(kKnown), std::end(kKnown), a[0].asInt()) == std::end(kKnown))
        illegalArgument(fmt::format("unknown predefined effect {0}", a[0].asInt()));
    return makeEffect(d, fmt::format("createPredefined({0})", listText(a)));
}

// The vibrate handlers only validate. The call leaves its trace in the record kept by run, and the
// empty value stands for Java's void.
JavaValue vibrateFor(AndroidDevice&, const JavaObjectState*, const Args& a) {
    if (a[0].asLong() < 0)
        illegalArgument(fmt::format("duration must not be negative (was {0})", a[0].asLong()));
    return {};
}

JavaValue vibratePattern(AndroidDevice&, const JavaObjectState*, const Args& a) {
    if (a[0].isNull()) raise("java.lang.NullPointerException", "pattern is null");
    const auto n = static_cast<std::int32_t>(a[0].asLongArray().size());
    // Unlike checkWaveform, an empty pattern is allowed here, but only with repeat -1: n is then
    // 0, so repeat 0 is already out of range.
    if (a[1].asInt() < -1 || a[1].asInt() >= n)
        raise("java.lang.ArrayIndexOutOfBoundsException",
              fmt::format("repeat index {0} is out of range for a pattern of {1}", a[1].asInt(), n));
    return {};
}

JavaValue vibrateEffect(AndroidDevice&, const JavaObjectState*, const Args& a) {
    // Reached for vibrate(null), since null skips the Long overload and fits the effect one. Below
    // API 26 lookupMethod refuses that call first.
    if (a[0].isNull()) raise("java.lang.NullPointerException", "effect is null");
    return {};
}

JavaValue cancel(AndroidDevice&, const JavaObjectState*, const Args&) { return {}; }

// The setting changes only this answer; the vibrate calls are checked and recorded alike whether
// it is true or false.
JavaValue hasVibrator(AndroidDevice& d, const JavaObjectState*, const Args&) { return d.options.hasVibrator; }

// Splits the stored locale at the underscore that normalizeLocale writes: en_US gives en and US.
// Each call makes a new object holding copies, so a Locale obtained earlier keeps its values after
// setLocale.
JavaValue defaultLocale(AndroidDevice& d, const JavaObjectState*, const Args&) {
    const std::string& text = d.options.locale;
    const auto sep = text.find('_');
    auto o = d.make(kLocale, fmt::format("java.util.Locale({0})", text));
    o->fields["language"] = text.substr(0, sep);
    // Without a separator the field is still set, to an empty string, because localePart expects
    // both fields to exist.
    o->fields["country"] = sep == std::string::npos ? std::string() : text.substr(sep + 1);
    return o;
}

// Dereferences self and the found field unchecked. That holds because its callers are registered
// as instance methods of Locale, whose objects come from defaultLocale with both fields filled.
// The returned reference lives as long as the object.
const std::string& localePart(const JavaObjectState* self, const char* part) {
    return self->fields.find(part)->second.asString();
}

JavaValue getLanguage(AndroidDevice&, const JavaObjectState* self, const Args&) {
    return localePart(self, "language");
}

JavaValue getCountry(AndroidDevice&, const JavaObjectState* self, const Args&) {
    return localePart(self, "country");
}

JavaValue localeToString(AndroidDevice&, const JavaObjectState* self, const Args&) {
    const auto& country = localePart(self, "country");
    // Gives en_US with a country and plain en without one, with no trailing underscore.
    return country.empty() ? localePart(self, "language") : localePart(self, "language") + "_" + country;
}

// Builds the whole table. In a method entry the outer braces hold the overloads, and each overload
// lists its parameter types, lowest API level and handler. A new method needs an entry here as
// well as its handler, or lookupMethod will not find it.
std::map<std::string, ClassSpec, std::less<>> buildClasses() {
    const Param Int{Type::Int}, Long{Type::Long}, String{Type::String}, LongArray{Type::LongArray},
        IntArray{Type::IntArray}, Effect{Type::Object, kEffect};
    std::map<std::string, ClassSpec, std::less<>> c;

    c[AndroidBridge::kPlayerClass].staticFields["currentActivity"] = {1, currentActivity};
    c[kActivity].methods["getSystemService"] = {{{String}, 1, getSystemService}};
    c[kVersion].staticFields["SDK_INT"] = {1, sdkInt};

    ClassSpec& effect = c[kEffect];
    effect.minApi = 26;
    effect.staticMethods["createOneShot"] = {{{Long, Int}, 26, createOneShot}};
    // The two overloads differ in argument count, so a null array cannot make the choice between
    // them ambiguous.
    effect.staticMethods["createWaveform"] = {{{LongArray, IntArray, Int}, 26, createWaveformWithAmplitudes},
                                              {{LongArray, Int}, 26, createWaveform}};
    effect.staticMethods["createPredefined"] = {{{Int}, 29, createPredefined}};

    ClassSpec& vibrator = c[kVibrator];
    // The first and third overloads both take one argument and are told apart by type alone.
    vibrator.methods["vibrate"] = {
        {{Long}, 1, vibrateFor}, {{LongArray, Int}, 1, vibratePattern}, {{Effect}, 26, vibrateEffect}};
    vibrator.methods["cancel"] = {{{}, 1, cancel}};
    vibrator.methods["hasVibrator"] = {{{}, 11, hasVibrator}};

    ClassSpec& locale = c[kLocale];
    locale.staticMethods["getDefault"] = {{{}, 1, defaultLocale}};
    locale.methods["getLanguage"] = {{{}, 1, getLanguage}};
    locale.methods["getCountry"] = {{{}, 1, getCountry}};
    locale.methods["toString"] = {{{}, 1, localeToString}};
    return c;
}

// Built once on first use and shared by all runtimes. It can be shared because handlers keep no
// state and receive the device as an argument; being constant, it also keeps the references
// returned by the lookups valid.
const std::map<std::string, ClassSpec, std::less<>>& classes() {
    static const auto table = buildClasses();
    return table;
}

const char* prefix(JavaCallKind kind) {
    switch (kind) {
        case JavaCallKind::FindClass:
            return "[AndroidJavaClass::AndroidJavaClass]";
        case JavaCallKind::GetStatic:
            return "[AndroidJavaObject::getStatic]";
        case JavaCallKind::CallStatic:
            return "[AndroidJavaObject::callStatic]";
        case JavaCallKind::Call:
            return "[AndroidJavaObject::call]";
    }
    // Reached only for a value outside the enumeration; the switch has no default, so compilers
    // can warn when a new kind is not handled.
    return "[AndroidBridge]";
}

std::string apiNote(int minApi, int apiLevel) {
    return fmt::format(" (added in API {0}; the device runs API {1})", minApi, apiLevel);
}

// Rejects, in this order, a runtime that is not Android, an unknown class and a class newer than
// the device. VibrationEffect needs API 26, so at level 25 it is reported as not found, with a
// note naming both levels.
const ClassSpec& lookupClass(AndroidDevice& d, std::string_view name) {
    if (!d.isAndroid())
        throw JavaThrow{"the Java bridge exists only on Android; this runtime is not an Android device"};
    auto it = classes().find(name);
    if (it == classes().end()) raise("java.lang.ClassNotFoundException", name);
    if (it->second.minApi > d.options.apiLevel)
        raise("java.lang.ClassNotFoundException",
              std::string(name) + apiNote(it->second.minApi, d.options.apiLevel));
    return it->second;
}

// Finds the overload by name, then argument count, then argument types. The first match is final:
// if it is too new for the device the call fails, without trying later overloads.
const Method& lookupMethod(AndroidDevice& d, const ClassSpec& spec, std::string_view className, bool isStatic,
                           std::string_view name, const Args& args) {
    const auto& table = isStatic ? spec.staticMethods : spec.methods;
    const char* what = isStatic ? "static method" : "method";
    auto it = table.find(name);
    if (it == table.end())
        raise("java.lang.NoSuchMethodError",
              fmt::format("no {0} {1} in {2}", what, signature(name, args), className));
    for (const Method& m : it->second) {
        if (m.params.size() != args.size()) continue;
        bool ok = true;
        for (size_t i = 0; i < args.size() && ok; ++i) ok = matches(m.params[i], args[i]);
        if (!ok) continue;
        // At API 28, createPredefined gets this far because its class exists from 26, but the
        // method needs 29. The message shows the declared parameters, as the arguments did match.
        if (m.minApi > d.options.apiLevel)
            raise("java.lang.NoSuchMethodError",
                  fmt::format("no {0} {1} in {2}{3}", what, signature(name, m.params), className,
                              apiNote(m.minApi, d.options.apiLevel)));
        return m;
    }
    // The name exists but no overload fits, so the message lists the ones there are. Passing an
    // Int to vibrate, for example, ends here.
    std::string have;
    for (const Method& m : it->second) have += (have.empty() ? "" : ", ") + signature(name, m.params);
    raise("java.lang.NoSuchMethodError",
          fmt::format("no {0} {1} in {2}; it has {3}", what, signature(name, args), className, have));
}

// Runs one bridge call: records it (with its result or error) and turns Java exceptions into
// AndroidJavaException.
template <class F>
JavaValue run(JavaCallKind kind, std::string className, std::string member, const Args& args, F&& body) {
    // The record is filled before the body runs, so a failed call still shows its class, member
    // and arguments. Only JavaThrow is caught; any other exception passes through and leaves no
    // record.
    AndroidDevice& d = device();
    AndroidCall record{kind, std::move(className), std::move(member), listText(args), {}, {}};
    try {
        JavaValue result = body(d);
        // A null answer from a method is left blank, which makes it look the same as void. A
        // static field always has a value to show, even null, and a class lookup never does.
        if (kind != JavaCallKind::FindClass && (kind == JavaCallKind::GetStatic || !result.isNull()))
            record.result = result.toString();
        d.calls.push_back(std::move(record));
        return result;
    } catch (const JavaThrow& t) {
        record.error = fmt::format("{0} {1}", prefix(kind), t.text);
        // Copied rather than moved as above, because the error text is still needed for the
        // exception on the next line.
        d.calls.push_back(record);
        throw AndroidJavaException(record.error);
    }
}

// Accepts either separator and returns one spelling: en-us becomes en_US, es-419 becomes es_419
// and EN becomes en. Anything else throws std::invalid_argument, a plain misuse of the settings
// and not a Java error.
std::string normalizeLocale(const std::string& text) {
    const auto sep = text.find_first_of("_-");
    std::string language = text.substr(0, sep),
                country = sep == std::string::npos ? "" : text.substr(sep + 1);
    // The cast to unsigned char is required, since the character functions are undefined for
    // negative values, which plain char can hold for non-ASCII text.
    auto all = [](const std::string& s, int (*pred)(int)) {
        return std::all_of(s.begin(), s.end(),
                           [&](char ch) { return pred(static_cast<unsigned char>(ch)) != 0; });
    };
    const bool languageOk = language.size() >= 2 && language.size() <= 8 && all(language, std::isalpha);
    // A missing country is fine only when there was no separator, so en_ is refused. Only the
    // first separator splits, so zh_Hans_CN leaves Hans_CN as country and is refused too.
    const bool countryOk = (sep == std::string::npos) ||
                           (country.size() == 2 && all(country, std::isalpha)) ||
                           (country.size() == 3 && all(country, std::isdigit));
    if (!languageOk || !countryOk)
        throw std::invalid_argument(
            fmt::format("[AndroidBridge::setLocale] \"{0}\" is not a locale such as en_US", text));
    for (char& ch : language) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    for (char& ch : country) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return country.empty() ? language : language + "_" + country;
}

void checkApiLevel(int level) {
    if (level < 1 || level > 99)
        throw std::invalid_argument(
            fmt::format("[AndroidBridge::setApiLevel] {0} is not an Android API level", level));
}

}  // namespace

std::string AndroidCall::toString() const {
    switch (kind) {
        case JavaCallKind::FindClass:
            return "class " + className;
        case JavaCallKind::GetStatic:
            return className + "." + member;
        case JavaCallKind::CallStatic:
        case JavaCallKind::Call:
            return fmt::format("{0}.{1}({2})", className, member, arguments);
    }
    return className;
}

// Both checks come before the assignment, so an invalid level or locale throws and leaves the old
// settings in place.
void AndroidBridge::configure(const AndroidDeviceOptions& options) {
    checkApiLevel(options.apiLevel);
    AndroidDeviceOptions o = options;
    o.locale = normalizeLocale(options.locale);
    device().options = std::move(o);
}

AndroidDeviceOptions AndroidBridge::options() {
    AndroidDeviceOptions o = device().options;
    // Fills in the effective answer, so the returned copy never has it unset. Passing that copy
    // back to configure fixes the value, and the runtime's platform is no longer consulted.
    o.isAndroid = device().isAndroid();
    return o;
}

bool AndroidBridge::isAndroid() { return device().isAndroid(); }
int AndroidBridge::apiLevel() { return device().options.apiLevel; }
std::string AndroidBridge::locale() { return device().options.locale; }
bool AndroidBridge::hasVibrator() { return device().options.hasVibrator; }
void AndroidBridge::setIsAndroid(bool on) { device().options.isAndroid = on; }
void AndroidBridge::setApiLevel(int level) {
    checkApiLevel(level);
    device().options.apiLevel = level;
}
void AndroidBridge::setLocale(const std::string& locale) {
    device().options.locale = normalizeLocale(locale);
}
void AndroidBridge::setHasVibrator(bool on) { device().options.hasVibrator = on; }

// Refers to the live list: later calls extend it and clearCalls empties it, so copy what must be
// kept.
const std::vector<AndroidCall>& AndroidBridge::calls() { return device().calls; }
void AndroidBridge::clearCalls() { device().calls.clear(); }
std::vector<std::string> AndroidBridge::callTexts() {
    std::vector<std::string> out;
    for (const auto& c : device().calls) out.push_back(c.toString());
    return out;
}

// Only the lookup matters here: it throws if the class is unavailable, and the empty value just
// satisfies run.
void AndroidBridge::findClass(const std::string& className) {
    run(JavaCallKind::FindClass, className, {}, {}, [&](AndroidDevice& d) {
        lookupClass(d, className);
        return JavaValue();
    });
}

JavaValue AndroidBridge::getStatic(const std::string& className, const std::string& field) {
    return run(JavaCallKind::GetStatic, className, field, {}, [&](AndroidDevice& d) {
        const ClassSpec& spec = lookupClass(d, className);
        auto it = spec.staticFields.find(field);
        if (it == spec.staticFields.end())
            raise("java.lang.NoSuchFieldError", fmt::format("no static field {0} in {1}", field, className));
        // Class and field have separate levels, so a field can be newer than its class.
        if (it->second.minApi > d.options.apiLevel)
            raise("java.lang.NoSuchFieldError", fmt::format("no static field {0} in {1}{2}", field, className,
                                                            apiNote(it->second.minApi, d.options.apiLevel)));
        return it->second.read(d);
    });
}

JavaValue AndroidBridge::callStatic(const std::string& className, const std::string& method,
                                    const Args& args) {
    return run(JavaCallKind::CallStatic, className, method, args, [&](AndroidDevice& d) {
        const ClassSpec& spec = lookupClass(d, className);
        // Static handlers get a null self, so one that reads self must not be registered under
        // staticMethods.
        return lookupMethod(d, spec, className, true, method, args).fn(d, nullptr, args);
    });
}

JavaValue AndroidBridge::call(const JavaValue& self, const std::string& method, const Args& args) {
    // Worked out before run so that a call on null or a number can be recorded too, under the
    // value's type name. The NullPointerException is raised inside the body for the same reason,
    // and before the class lookup.
    const std::string className = self.type() == Type::Object ? self.asObject()->className : self.typeName();
    return run(JavaCallKind::Call, className, method, args, [&](AndroidDevice& d) {
        if (self.type() != Type::Object)
            raise("java.lang.NullPointerException",
                  fmt::format("{0} called on {1}", method, self.typeName()));
        const ClassSpec& spec = lookupClass(d, className);
        return lookupMethod(d, spec, className, false, method, args).fn(d, self.asObject().get(), args);
    });
}

}  // namespace engine
