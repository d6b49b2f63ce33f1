/*
 * Obtains a JNI environment from the stored Java VM and uses one to drive the vibration plug-in.
 * JNI_OnLoad must run first, as AndroidMainThreadJniEnv gives null until the VM is stored.
 * VibrateThroughPlugin is a chain of lookups, each needing the result of earlier ones, and it
 * stops at the first that fails.
 */
#include "util/android/AndroidJni.h"

#include <atomic>
#include <string>

#include "engine/log/Log.h"

namespace {

// Handed over once by the system when it loads the library; read-only afterwards.
std::atomic<JavaVM*> loadedVm{nullptr};

// A JNI local reference, deleted when it goes.
template <typename T>
class LocalRef {
public:
    // Takes over the reference, which may be null. Deleting it early matters because an attached
    // native thread may not return to Java, where local references would otherwise be released.
    // Copying is disabled so that a reference is not deleted twice.
    LocalRef(JNIEnv& env, T ref) : env_(env), ref_(ref) {}
    ~LocalRef() {
        if (ref_ != nullptr) {
            env_.DeleteLocalRef(ref_);
        }
    }
    LocalRef(const LocalRef&) = delete;
    LocalRef& operator=(const LocalRef&) = delete;
    T get() const { return ref_; }
    explicit operator bool() const { return ref_ != nullptr; }

private:
    JNIEnv& env_;
    T ref_;
};

// A null result or a pending exception is a failed step: logged, the exception cleared.
template <typename T>
bool Failed(JNIEnv& env, T result, std::string_view what) {
    // The exception is dealt with before the null test, so a failed step logs one warning, not
    // two. A non-null result still counts as failed when an exception was pending.
    bool threw = android::ClearPendingException(env, what);
    if (result == nullptr && !threw) {
        engine::Log::Warning(std::string(what) + ": nothing returned");
    }
    return threw || result == nullptr;
}

constexpr char kPluginClass[] = "com/borvex/gameutils/BorvexUtils";

}  // namespace

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    loadedVm.store(vm);
    // The VM refuses to load the library if this is a version it does not support.
    return JNI_VERSION_1_6;
}

JNIEnv* AndroidMainThreadJniEnv() {
    JavaVM* vm = loadedVm.load();
    if (vm == nullptr) {
        engine::Log::Warning("JNI: no Java VM was handed over; Java calls skipped");
        return nullptr;
    }
    JNIEnv* env = nullptr;
    jint status = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    // GetEnv does not attach a thread, it only reports that it is detached. Nothing here detaches
    // it again, so later calls get the environment directly from GetEnv.
    if (status == JNI_EDETACHED) {
        status = vm->AttachCurrentThread(&env, nullptr);
    }
    if (status != JNI_OK || env == nullptr) {
        engine::Log::Warning("JNI: no environment for this thread (status " +
                             std::to_string(status) + ")");
        return nullptr;
    }
    return env;
}

namespace android {

bool ClearPendingException(JNIEnv& env, std::string_view what) {
    if (!env.ExceptionCheck()) {
        return false;
    }
    // Must come before the clear, which discards the exception that this prints.
    env.ExceptionDescribe();
    env.ExceptionClear();
    engine::Log::Warning(std::string(what) + ": Java exception cleared");
    return true;
}

void VibrateThroughPlugin(JNIEnv& env) {
    LocalRef<jclass> utils(env, env.FindClass(kPluginClass));
    if (Failed(env, utils.get(), "SetVibrator: class com.borvex.gameutils.BorvexUtils")) {
        return;
    }
    // Method IDs are not references, so unlike the classes and objects they are not wrapped in
    // LocalRef.
    jmethodID getInstance =
        env.GetStaticMethodID(utils.get(), "GetInstance", "(Ljava/lang/String;)Ljava/lang/Object;");
    if (Failed(env, getInstance, "SetVibrator: BorvexUtils.GetInstance(String)")) {
        return;
    }
    LocalRef<jstring> module(env, env.NewStringUTF("Vibrator"));
    if (Failed(env, module.get(), "SetVibrator: the module name")) {
        return;
    }
    LocalRef<jobject> vibrator(env,
                               env.CallStaticObjectMethod(utils.get(), getInstance, module.get()));
    if (Failed(env, vibrator.get(), "SetVibrator: BorvexUtils.GetInstance(\"Vibrator\")")) {
        return;
    }
    // GetInstance is declared to return a plain Object, so the method has to be looked up on the
    // object's actual class.
    LocalRef<jclass> vibratorClass(env, env.GetObjectClass(vibrator.get()));
    if (Failed(env, vibratorClass.get(), "SetVibrator: the vibrator's class")) {
        return;
    }
    jmethodID setVibrator = env.GetMethodID(vibratorClass.get(), "SetVibrator", "([JI)V");
    if (Failed(env, setVibrator, "SetVibrator: Vibrator.SetVibrator(long[], int)")) {
        return;
    }
    const jlong pattern[] = {0, 10};
    LocalRef<jlongArray> patternArray(env, env.NewLongArray(2));
    if (Failed(env, patternArray.get(), "SetVibrator: the pattern array")) {
        return;
    }
    env.SetLongArrayRegion(patternArray.get(), 0, 2, pattern);
    // SetLongArrayRegion returns nothing, so a pending exception is its only sign of failure and
    // Failed cannot be used.
    if (ClearPendingException(env, "SetVibrator: the pattern array")) {
        return;
    }
    env.CallVoidMethod(vibrator.get(), setVibrator, patternArray.get(), static_cast<jint>(-1));
    ClearPendingException(env, "SetVibrator: Vibrator.SetVibrator(long[], int)");
}

}  // namespace android
