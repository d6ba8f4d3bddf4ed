#pragma once
/* The binary interface of a hosted effect plug-in (version 2 of the effect
 * interface), as this program and the plug-ins it loads share it: the effect
 * record that a library's entry point returns, the functions in it, the host
 * callback handed to the entry point, and the opcodes and flags the host uses.
 *
 * Plain C, so that the project's own test plug-ins (C libraries) are built
 * from the same declarations. A layout error would be invisible to them, so
 * every offset is pinned below for 64-bit Linux (System V: pointers and the
 * pointer-sized "value" and return words are 8 bytes, int32 fields 4), and a
 * test loads the real plug-ins that users have. */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct VstEffectRecord VstEffectRecord;

/* Opcode calls in both directions: (record, opcode, index, value, pointer,
 * opt) -> a pointer-sized answer. */
typedef intptr_t (*VstDispatcherProc)(VstEffectRecord* effect, int32_t opcode, int32_t index, intptr_t value,
                                      void* ptr, float opt);
typedef intptr_t (*VstHostCallback)(VstEffectRecord* effect, int32_t opcode, int32_t index, intptr_t value,
                                    void* ptr, float opt);
/* process adds into the outputs; processReplacing overwrites them. */
typedef void (*VstProcessProc)(VstEffectRecord* effect, float** inputs, float** outputs, int32_t frames);
typedef void (*VstProcessDoubleProc)(VstEffectRecord* effect, double** inputs, double** outputs, int32_t frames);
typedef void (*VstSetParameterProc)(VstEffectRecord* effect, int32_t index, float value);
typedef float (*VstGetParameterProc)(VstEffectRecord* effect, int32_t index);
/* A library's entry point ("main", "Main" or "VSTPluginMain"): a new effect
 * instance, or none. */
typedef VstEffectRecord* (*VstEntryProc)(VstHostCallback host);

struct VstEffectRecord {
    int32_t magic; /* VST_EFFECT_MAGIC */
    VstDispatcherProc dispatcher;
    VstProcessProc process; /* accumulating; may be none */
    VstSetParameterProc setParameter;
    VstGetParameterProc getParameter;
    int32_t numPrograms;
    int32_t numParams;
    int32_t numInputs;
    int32_t numOutputs;
    int32_t flags; /* VST_FLAG_... */
    intptr_t hostReserved[2];
    int32_t initialDelay;
    int32_t unused32[3];
    void* object; /* the plug-in's own */
    void* user;   /* the plug-in's own */
    int32_t uniqueID;
    int32_t version;
    VstProcessProc processReplacing;
    VstProcessDoubleProc processDoubleReplacing;
    char future[56];
};

/* The editor's rectangle, answered through a pointer to a pointer. */
typedef struct VstEditorRect {
    int16_t top, left, bottom, right;
} VstEditorRect;

/* 'VstP': the first word of every effect record. */
#define VST_EFFECT_MAGIC 0x56737450
/* 'NvEf': the answer to effIdentify. */
#define VST_IDENTIFY_ANSWER 0x4E764566

/* Effect flags. */
#define VST_FLAG_HAS_EDITOR 0x01
#define VST_FLAG_CAN_REPLACE 0x10

/* Dispatcher opcodes the host sends. */
enum {
    effOpen = 0,
    effClose = 1,
    effSetProgram = 2,
    effGetParamLabel = 6,
    effGetParamDisplay = 7,
    effGetParamName = 8,
    effSetSampleRate = 10,
    effSetBlockSize = 11,
    effMainsChanged = 12,
    effEditGetRect = 13,
    effEditOpen = 14,
    effEditClose = 15,
    effEditIdle = 19,
    effIdentify = 22
};

/* Host callback opcodes the host answers (every other one gets 0). */
enum {
    hostAutomate = 0,     /* index = parameter, opt = its new value */
    hostVersion = 1,      /* answered 2 */
    hostCurrentId = 2,    /* the unique id of the effect being made */
    hostPinConnected = 4  /* answered 1 */
};

/* The host's text buffers for the string opcodes: plug-ins routinely write
 * past the nominal 8 characters, so every buffer is this large and zeroed. */
#define VST_TEXT_BUFFER_SIZE 256

#ifdef __cplusplus
#define SW_VST_ASSERT(c, m) static_assert(c, m)
#else
#define SW_VST_ASSERT(c, m) _Static_assert(c, m)
#endif

#if defined(__x86_64__) && defined(__linux__)
SW_VST_ASSERT(sizeof(void*) == 8, "64-bit pointers");
SW_VST_ASSERT(offsetof(VstEffectRecord, magic) == 0, "magic");
SW_VST_ASSERT(offsetof(VstEffectRecord, dispatcher) == 8, "dispatcher");
SW_VST_ASSERT(offsetof(VstEffectRecord, process) == 16, "process");
SW_VST_ASSERT(offsetof(VstEffectRecord, setParameter) == 24, "setParameter");
SW_VST_ASSERT(offsetof(VstEffectRecord, getParameter) == 32, "getParameter");
SW_VST_ASSERT(offsetof(VstEffectRecord, numPrograms) == 40, "numPrograms");
SW_VST_ASSERT(offsetof(VstEffectRecord, numParams) == 44, "numParams");
SW_VST_ASSERT(offsetof(VstEffectRecord, numInputs) == 48, "numInputs");
SW_VST_ASSERT(offsetof(VstEffectRecord, numOutputs) == 52, "numOutputs");
SW_VST_ASSERT(offsetof(VstEffectRecord, flags) == 56, "flags");
SW_VST_ASSERT(offsetof(VstEffectRecord, hostReserved) == 64, "host words");
SW_VST_ASSERT(offsetof(VstEffectRecord, initialDelay) == 80, "initialDelay");
SW_VST_ASSERT(offsetof(VstEffectRecord, unused32) == 84, "unused words");
SW_VST_ASSERT(offsetof(VstEffectRecord, object) == 96, "object");
SW_VST_ASSERT(offsetof(VstEffectRecord, user) == 104, "user");
SW_VST_ASSERT(offsetof(VstEffectRecord, uniqueID) == 112, "uniqueID");
SW_VST_ASSERT(offsetof(VstEffectRecord, version) == 116, "version");
SW_VST_ASSERT(offsetof(VstEffectRecord, processReplacing) == 120, "processReplacing");
SW_VST_ASSERT(offsetof(VstEffectRecord, processDoubleReplacing) == 128, "processDoubleReplacing");
SW_VST_ASSERT(offsetof(VstEffectRecord, future) == 136, "reserved tail");
SW_VST_ASSERT(sizeof(VstEffectRecord) == 192, "record size");
SW_VST_ASSERT(sizeof(VstEditorRect) == 8, "editor rectangle");
SW_VST_ASSERT(sizeof(intptr_t) == 8, "pointer-sized value and answer");
#endif

#undef SW_VST_ASSERT

#ifdef __cplusplus
}
#endif
