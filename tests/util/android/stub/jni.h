/*
 * Lets Android code written against JNI compile and run where no Java exists. The environment and
 * VM types hold a pointer to a function table, and their members forward to it, passing themselves
 * as the first argument. Variadic calls are first packed into a va_list, because a table function
 * cannot take over another function's "..." arguments. No behavior lives here: results, exceptions
 * and references are whatever the table's functions make of them.
 */
#pragma once
// A stand-in for the Android NDK's <jni.h>: the JNI types and the C++ member calls that
// our Android sources use, with the signatures that JNI defines for them. The
// calls go through a table of function pointers that a test fills with a fake VM, so
// the Android code can be compiled and exercised on the desktop.

#include <cstdarg>
#include <cstdint>

// Default visibility keeps an exported function visible even in a build that hides symbols by
// default.
#define JNIEXPORT __attribute__((visibility("default")))
#define JNICALL

using jint = int32_t;
using jlong = int64_t;
using jboolean = uint8_t;
using jsize = jint;

// Empty classes whose inheritance lets a jclass, jstring or jlongArray pass where a jobject is
// expected, for example to DeleteLocalRef, without a cast.
class _jobject {};
class _jclass : public _jobject {};
class _jstring : public _jobject {};
class _jarray : public _jobject {};
class _jlongArray : public _jarray {};
using jobject = _jobject*;
using jclass = _jclass*;
using jstring = _jstring*;
using jlongArray = _jlongArray*;
// Never defined, so an id can be passed and compared but not looked into.
struct _jmethodID;
using jmethodID = _jmethodID*;

constexpr jint JNI_OK = 0;
constexpr jint JNI_EDETACHED = -2;
constexpr jint JNI_VERSION_1_6 = 0x00010006;

struct _JNIEnv;
using JNIEnv = _JNIEnv;
struct _JavaVM;
using JavaVM = _JavaVM;

// The wrappers call through these pointers without a null check, so a test must fill each entry
// that the tested code reaches.
struct JniFunctions {
    jclass (*FindClass)(JNIEnv*, const char*);
    jboolean (*ExceptionCheck)(JNIEnv*);
    void (*ExceptionDescribe)(JNIEnv*);
    void (*ExceptionClear)(JNIEnv*);
    jmethodID (*GetStaticMethodID)(JNIEnv*, jclass, const char*, const char*);
    jmethodID (*GetMethodID)(JNIEnv*, jclass, const char*, const char*);
    jstring (*NewStringUTF)(JNIEnv*, const char*);
    jobject (*CallStaticObjectMethodV)(JNIEnv*, jclass, jmethodID, va_list);
    void (*CallVoidMethodV)(JNIEnv*, jobject, jmethodID, va_list);
    jclass (*GetObjectClass)(JNIEnv*, jobject);
    jlongArray (*NewLongArray)(JNIEnv*, jsize);
    void (*SetLongArrayRegion)(JNIEnv*, jlongArray, jsize, jsize, const jlong*);
    void (*DeleteLocalRef)(JNIEnv*, jobject);
};

struct _JNIEnv {
    // Borrowed: the table must outlive the environment.
    const JniFunctions* functions;

    jclass FindClass(const char* name) { return functions->FindClass(this, name); }
    jboolean ExceptionCheck() { return functions->ExceptionCheck(this); }
    void ExceptionDescribe() { functions->ExceptionDescribe(this); }
    void ExceptionClear() { functions->ExceptionClear(this); }
    jmethodID GetStaticMethodID(jclass clazz, const char* name, const char* sig) {
        return functions->GetStaticMethodID(this, clazz, name, sig);
    }
    jmethodID GetMethodID(jclass clazz, const char* name, const char* sig) {
        return functions->GetMethodID(this, clazz, name, sig);
    }
    jstring NewStringUTF(const char* bytes) { return functions->NewStringUTF(this, bytes); }
    // The arguments carry no types, so the table function must read them back in the order and
    // with the types of the Java signature.
    jobject CallStaticObjectMethod(jclass clazz, jmethodID methodID, ...) {
        va_list args;
        va_start(args, methodID);
        jobject result = functions->CallStaticObjectMethodV(this, clazz, methodID, args);
        // The result is kept in a local because va_end has to run before the function returns.
        va_end(args);
        return result;
    }
    void CallVoidMethod(jobject obj, jmethodID methodID, ...) {
        va_list args;
        va_start(args, methodID);
        functions->CallVoidMethodV(this, obj, methodID, args);
        va_end(args);
    }
    jclass GetObjectClass(jobject obj) { return functions->GetObjectClass(this, obj); }
    jlongArray NewLongArray(jsize length) { return functions->NewLongArray(this, length); }
    void SetLongArrayRegion(jlongArray array, jsize start, jsize len, const jlong* buf) {
        functions->SetLongArrayRegion(this, array, start, len, buf);
    }
    void DeleteLocalRef(jobject localRef) { functions->DeleteLocalRef(this, localRef); }
};

// The part of the VM used to get a thread's environment: ask with GetEnv, and attach when the
// thread has none.
struct JavaVmFunctions {
    jint (*GetEnv)(JavaVM*, void**, jint);
    jint (*AttachCurrentThread)(JavaVM*, JNIEnv**, void*);
};

struct _JavaVM {
    const JavaVmFunctions* functions;

    jint GetEnv(void** env, jint version) { return functions->GetEnv(this, env, version); }
    jint AttachCurrentThread(JNIEnv** env, void* args) {
        return functions->AttachCurrentThread(this, env, args);
    }
};
