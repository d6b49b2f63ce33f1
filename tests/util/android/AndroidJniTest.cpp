// The Android vibration code against a fake Java VM: a failed lookup or a throwing call
// leaves a Java exception pending, and JNI forbids every call but the exception ones and
// DeleteLocalRef until it is cleared.

#include "util/android/AndroidJni.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/log/Log.h"

namespace {

// The one fake of a test; the JNI function table has no room for a context pointer.
struct FakeJni;
// Null outside a test's FakeJni, so a table function must not run before one is built or after it
// is gone.
FakeJni* current = nullptr;

// Records what the code under test does through the JNI table and fails one chosen call. The
// constructor makes it the current fake and the destructor clears that, so two must not be alive
// at once.
struct FakeJni {
    // The call that fails: a lookup returns null with an exception, a call throws.
    std::string failing;
    // Makes GetInstance return null without an exception, a case that an exception check alone
    // would miss.
    bool returnNullInstance = false;

    bool pending = false;
    // Calls that broke the rule about pending exceptions. The exception functions and
    // DeleteLocalRef do not go through Enter(), so they are not recorded.
    std::vector<std::string> calledWhilePending;
    // References handed out and not yet deleted; a leak shows as an entry left at the end.
    std::set<jobject> liveRefs;
    // Owns the objects behind the references until the fake dies. Deleting a reference leaves the
    // object allocated, so a later one cannot get the same address and pass for it.
    std::vector<std::unique_ptr<_jobject>> objects;
    std::vector<jlong> pattern;
    jint repeat = 0;
    bool vibrated = false;
    // The ids are compared and never dereferenced, so two distinct non-null values are enough.
    _jmethodID* const getInstance = reinterpret_cast<_jmethodID*>(1);
    _jmethodID* const setVibrator = reinterpret_cast<_jmethodID*>(2);

    JNIEnv env{&kFunctions};

    FakeJni() { current = this; }
    ~FakeJni() { current = nullptr; }

    static FakeJni& Of(JNIEnv*) { return *current; }

    // Checks the JNI rule, then tells whether this call is the one to fail.
    bool Enter(const std::string& call) {
        // Recording instead of stopping lets the test name the offending call once the code has
        // returned.
        if (pending) {
            calledWhilePending.push_back(call);
        }
        if (call == failing) {
            pending = true;
            return true;
        }
        return false;
    }

    template <typename T>
    T* NewRef() {
        // Stored first so that the object has an owner, then entered as live under the address
        // that DeleteLocalRef will later erase.
        objects.push_back(std::make_unique<T>());
        T* ref = static_cast<T*>(objects.back().get());
        liveRefs.insert(ref);
        return ref;
    }

    static const JniFunctions kFunctions;
};

// The lambdas capture nothing, which lets them convert to plain function pointers; they find their
// state through Of(). A lookup with an unexpected name or signature fails just like a chosen
// failure, so a typo in the tested code cannot go unnoticed.
const JniFunctions FakeJni::kFunctions = {
    .FindClass = [](JNIEnv* e, const char* name) -> jclass {
        FakeJni& f = Of(e);
        if (f.Enter("FindClass") || std::string(name) != "com/borvex/gameutils/BorvexUtils") {
            // Enter() has set this already for a chosen failure; the line is needed for a wrong
            // name, which Enter() does not see.
            f.pending = true;
            return nullptr;
        }
        return f.NewRef<_jclass>();
    },
    .ExceptionCheck = [](JNIEnv* e) -> jboolean { return Of(e).pending; },
    .ExceptionDescribe = [](JNIEnv*) {},
    .ExceptionClear = [](JNIEnv* e) { Of(e).pending = false; },
    .GetStaticMethodID = [](JNIEnv* e, jclass, const char* name, const char* sig) -> jmethodID {
        FakeJni& f = Of(e);
        if (f.Enter("GetStaticMethodID") || std::string(name) != "GetInstance" ||
            std::string(sig) != "(Ljava/lang/String;)Ljava/lang/Object;") {
            f.pending = true;
            return nullptr;
        }
        return f.getInstance;
    },
    .GetMethodID = [](JNIEnv* e, jclass, const char* name, const char* sig) -> jmethodID {
        FakeJni& f = Of(e);
        if (f.Enter("GetMethodID") || std::string(name) != "SetVibrator" ||
            std::string(sig) != "([JI)V") {
            f.pending = true;
            return nullptr;
        }
        return f.setVibrator;
    },
    .NewStringUTF = [](JNIEnv* e, const char*) -> jstring {
        FakeJni& f = Of(e);
        return f.Enter("NewStringUTF") ? nullptr : f.NewRef<_jstring>();
    },
    .CallStaticObjectMethodV = [](JNIEnv* e, jclass, jmethodID id, va_list) -> jobject {
        FakeJni& f = Of(e);
        // A chosen failure leaves an exception pending, while returnNullInstance gives the same
        // null with none. The two must end in different log messages.
        if (f.Enter("GetInstance") || id != f.getInstance || f.returnNullInstance) {
            return nullptr;
        }
        return f.NewRef<_jobject>();
    },
    .CallVoidMethodV =
        [](JNIEnv* e, jobject, jmethodID id, va_list args) {
            FakeJni& f = Of(e);
            // The arguments must be read in the order of the signature "([JI)V": the long array
            // first, then the int. The cast gives the pointer type that liveRefs stores.
            auto* array = reinterpret_cast<_jobject*>(va_arg(args, jlongArray));
            f.repeat = va_arg(args, jint);
            // The array must still be live, so deleting its reference before the call would leave
            // vibrated false.
            if (f.Enter("SetVibrator") || id != f.setVibrator || !f.liveRefs.count(array)) {
                return;
            }
            f.vibrated = true;
        },
    .GetObjectClass = [](JNIEnv* e, jobject) -> jclass {
        FakeJni& f = Of(e);
        return f.Enter("GetObjectClass") ? nullptr : f.NewRef<_jclass>();
    },
    .NewLongArray = [](JNIEnv* e, jsize) -> jlongArray {
        FakeJni& f = Of(e);
        return f.Enter("NewLongArray") ? nullptr : f.NewRef<_jlongArray>();
    },
    .SetLongArrayRegion =
        [](JNIEnv* e, jlongArray, jsize start, jsize length, const jlong* values) {
            FakeJni& f = Of(e);
            // A failed copy leaves the pattern empty, as if nothing had been written.
            if (!f.Enter("SetLongArrayRegion")) {
                f.pattern.assign(values + start, values + start + length);
            }
        },
    .DeleteLocalRef = [](JNIEnv* e, jobject ref) { Of(e).liveRefs.erase(ref); },
};

TEST(AndroidJniTest, VibrationCallsThePluginOnce) {
    engine::CapturedLog log;
    FakeJni jni;
    android::VibrateThroughPlugin(jni.env);
    EXPECT_TRUE(jni.vibrated);
    EXPECT_EQ(jni.pattern, (std::vector<jlong>{0, 10}));
    EXPECT_EQ(jni.repeat, -1);
    EXPECT_TRUE(jni.liveRefs.empty()) << "every local reference deleted";
    EXPECT_TRUE(log.Entries().empty());
}

// One row per JNI step, in the order in which the steps run. Ending at step n must still release
// the references taken in the steps before it.
TEST(AndroidJniTest, EveryFailedStepIsClearedLoggedAndEndsTheCall) {
    const struct {
        const char* failing;
        bool nullInstance;
        const char* logged;
    } cases[] = {
        {"FindClass", false, "class com.borvex.gameutils.BorvexUtils: Java exception cleared"},
        {"GetStaticMethodID", false, "BorvexUtils.GetInstance(String): Java exception cleared"},
        {"NewStringUTF", false, "the module name: Java exception cleared"},
        {"GetInstance", false, "BorvexUtils.GetInstance(\"Vibrator\"): Java exception cleared"},
        {"", true, "BorvexUtils.GetInstance(\"Vibrator\"): nothing returned"},
        {"GetObjectClass", false, "the vibrator's class: Java exception cleared"},
        {"GetMethodID", false, "Vibrator.SetVibrator(long[], int): Java exception cleared"},
        {"NewLongArray", false, "the pattern array: Java exception cleared"},
        {"SetLongArrayRegion", false, "the pattern array: Java exception cleared"},
        {"SetVibrator", false, "Vibrator.SetVibrator(long[], int): Java exception cleared"},
    };
    // A new log and a new fake for each row, so no exception, reference or message carries over.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing);
        engine::CapturedLog log;
        FakeJni jni;
        // The row with the null instance has an empty name, which matches no call, so nothing
        // throws there.
        jni.failing = c.failing;
        jni.returnNullInstance = c.nullInstance;
        android::VibrateThroughPlugin(jni.env);
        EXPECT_FALSE(jni.pending) << "no exception left pending";
        // front() on an empty list would be invalid, but the streamed message is evaluated only
        // when the expectation fails.
        EXPECT_TRUE(jni.calledWhilePending.empty())
            << "called with an exception pending: " << jni.calledWhilePending.front();
        EXPECT_FALSE(jni.vibrated);
        EXPECT_TRUE(jni.liveRefs.empty()) << "every local reference deleted";
        // Exactly one message: the failing step reports itself and no later step adds another.
        EXPECT_EQ(log.Count(std::string("SetVibrator: ") + c.logged), 1u);
    }
}

// A VM whose main thread is not attached yet.
JNIEnv* attachedEnv = nullptr;
// GetEnv reports a detached thread, so an environment can be had only by going on to
// AttachCurrentThread.
const JavaVmFunctions kVm = {
    .GetEnv = [](JavaVM*, void** env, jint) -> jint {
        *env = nullptr;
        return JNI_EDETACHED;
    },
    .AttachCurrentThread = [](JavaVM*, JNIEnv** env, void*) -> jint {
        *env = attachedEnv;
        return JNI_OK;
    },
};

TEST(AndroidJniTest, TheMainThreadEnvironmentComesFromTheLoadedVm) {
    engine::CapturedLog log;
    // Must come before JNI_OnLoad, while no VM is known yet: the result is null and the reason is
    // logged.
    EXPECT_EQ(AndroidMainThreadJniEnv(), nullptr);
    EXPECT_TRUE(log.Contains("no Java VM"));

    FakeJni jni;
    attachedEnv = &jni.env;
    JavaVM vm{&kVm};
    EXPECT_EQ(JNI_OnLoad(&vm, nullptr), JNI_VERSION_1_6);
    EXPECT_EQ(AndroidMainThreadJniEnv(), &jni.env) << "attached on first use";
    // The VM and its environment are locals of this test, so a null VM is handed over before they
    // go out of scope.
    JNI_OnLoad(nullptr, nullptr);
}

}  // namespace
