// A small stand-in for the parts of Core Foundation the engine calls: string
// objects and the application preference store (files under
// $HOME/.config/orvik3d). Declared here by us; see README.md.
#pragma once

#include <cstdint>

typedef const struct __CFString* CFStringRef;
typedef const struct __CFNumber* CFNumberRef;
typedef const void* CFTypeRef;
typedef const void* CFPropertyListRef;
typedef const struct __CFAllocator* CFAllocatorRef;
typedef long CFIndex;
typedef uint32_t CFStringEncoding;
typedef unsigned char Boolean;
typedef unsigned long CFTypeID;
typedef CFIndex CFNumberType;

enum : CFStringEncoding
{
    kCFStringEncodingASCII = 0x0600,
    kCFStringEncodingUTF8 = 0x08000100,
};

enum : CFNumberType
{
    kCFNumberSInt8Type = 1,
    kCFNumberSInt16Type = 2,
    kCFNumberSInt32Type = 3,
    kCFNumberSInt64Type = 4,
    kCFNumberFloat32Type = 5,
    kCFNumberFloat64Type = 6,
    kCFNumberCharType = 7,
    kCFNumberShortType = 8,
    kCFNumberIntType = 9,
    kCFNumberLongType = 10,
    kCFNumberLongLongType = 11,
    kCFNumberFloatType = 12,
    kCFNumberDoubleType = 13,
};

#define kCFAllocatorDefault ((CFAllocatorRef) nullptr)

// Strings (reference counted; release with CFRelease).
CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char* cStr, CFStringEncoding encoding);
CFIndex CFStringGetLength(CFStringRef str);
CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding);
Boolean CFStringGetCString(CFStringRef str, char* buffer, CFIndex bufferSize, CFStringEncoding encoding);
CFTypeRef CFRetain(CFTypeRef cf);
void CFRelease(CFTypeRef cf);
CFTypeID CFGetTypeID(CFTypeRef cf);
CFTypeID CFStringGetTypeID();

// Numbers keep the type they were made with: integers as a 64-bit integer,
// floats and doubles as themselves.
CFNumberRef CFNumberCreate(CFAllocatorRef alloc, CFNumberType theType, const void* valuePtr);
CFTypeID CFNumberGetTypeID();
CFNumberType CFNumberGetType(CFNumberRef number);
Boolean CFNumberIsFloatType(CFNumberRef number);
// Converts to the asked type; false when the value does not fit it exactly.
Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void* valuePtr);

// Application preferences: one key/value file per domain, replaced atomically
// when synchronised.
CFPropertyListRef CFPreferencesCopyAppValue(CFStringRef key, CFStringRef applicationID);
void CFPreferencesSetAppValue(CFStringRef key, CFPropertyListRef value, CFStringRef applicationID);
Boolean CFPreferencesAppSynchronize(CFStringRef applicationID);
// The domain every application reads (the file ".GlobalPreferences").
extern const CFStringRef kCFPreferencesAnyApplication;
// The key's integer value (a real is truncated, a string holding a decimal
// integer is read); 0 with *keyExistsAndHasValidFormat false otherwise.
CFIndex CFPreferencesGetAppIntegerValue(CFStringRef key, CFStringRef applicationID, Boolean* keyExistsAndHasValidFormat);
// The key's boolean value (a number is true when not 0; a string reads "true",
// "yes", "false", "no" in any case, or a decimal integer); false with
// *keyExistsAndHasValidFormat false otherwise.
Boolean CFPreferencesGetAppBooleanValue(CFStringRef key, CFStringRef applicationID, Boolean* keyExistsAndHasValidFormat);

// Our own additions (the user defaults' part of the store):
// A value answered for a key that the domain does not hold; kept in memory only.
void CFPreferencesRegisterAppDefault(CFStringRef key, CFPropertyListRef value, CFStringRef applicationID);
// Removes every key the domain holds (registered defaults stay).
void CFPreferencesRemoveAllAppValues(CFStringRef applicationID);
// Where warnings about unreadable preference files go (standard error when null).
void CFPreferencesSetWarningHandler(void (*handler)(const char* message));
