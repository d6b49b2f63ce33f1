#pragma once
// The Java side of an Android build: the JNI environment of the game's main thread and
// the maker's vibration plug-in reached through it. Built only for Android; the tests
// build it against JNI stand-in headers of their own.
//
// Every JNI failure leaves a Java exception pending, and a pending exception makes the
// next JNI call undefined: each step checks, describes, clears and logs it before going on.

#include <jni.h>

#include <string_view>

// Called by the system when it loads the library: keeps the VM.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* reserved);

// The JNI environment of the calling thread (the game's main thread), attached on first
// use; null, logged, when the VM is not known.
JNIEnv* AndroidMainThreadJniEnv();

namespace android {

// When a Java exception is pending: describes it to the system log, clears it and logs
// "`what`: Java exception cleared". True when one was pending.
bool ClearPendingException(JNIEnv& env, std::string_view what);

// One short vibration (pattern 0, 10 ms; played once) through
// "com.borvex.gameutils.BorvexUtils".GetInstance("Vibrator").SetVibrator. A missing
// class or method, or a throwing call, is logged and skipped; nothing is left pending.
void VibrateThroughPlugin(JNIEnv& env);

}  // namespace android
