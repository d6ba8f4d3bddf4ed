/* A small effect plug-in that the host tests load. One source, built as
 * several libraries that differ by the TV_ settings below (see CMakeLists.txt):
 * with and without an editor, replacing or accumulating process, wrong magic
 * or identity, calls back to the host before it is ready, many outputs, no or
 * another entry point, parameter changes of its own reported with the value
 * it shows rather than 0..1, an exception thrown from its entry point or
 * effOpen, no second instance or one with other counts beside an open one, a
 * second instance that throws when switched on again, a number drawn from the
 * C library's generator when an instance is made, heard in its output.
 *
 * Every call from the host and every answer the host gave is written to a
 * log that the tests read through testvst_log() (they open the same library
 * path again, which gives them this same loaded instance). */
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/plugin/VstPluginAbi.h"

#ifndef TV_MAGIC
#define TV_MAGIC VST_EFFECT_MAGIC
#endif
#ifndef TV_IDENTIFY
#define TV_IDENTIFY VST_IDENTIFY_ANSWER
#endif
#ifndef TV_INPUTS
#define TV_INPUTS 2
#endif
#ifndef TV_OUTPUTS
#define TV_OUTPUTS 2
#endif
#ifndef TV_PARAMS
#define TV_PARAMS 3
#endif
#ifndef TV_REPLACING
#define TV_REPLACING 1
#endif
#ifndef TV_EDITOR
#define TV_EDITOR 0
#endif
#ifndef TV_EARLY_CALLS
#define TV_EARLY_CALLS 0
#endif
#ifndef TV_NULL_RECORD
#define TV_NULL_RECORD 0
#endif
#ifndef TV_NO_DISPATCHER
#define TV_NO_DISPATCHER 0
#endif
/* Its own parameter changes reach the host as the value it shows, -24..24
 * (as "dB"), instead of 0..1. */
#ifndef TV_PLAIN_AUTOMATION
#define TV_PLAIN_AUTOMATION 0
#endif
/* No getParameter in the record. */
#ifndef TV_NO_GETPARAMETER
#define TV_NO_GETPARAMETER 0
#endif
/* Throws a C++ exception: 1 from the entry point, 2 from effOpen. */
#ifndef TV_THROW
#define TV_THROW 0
#endif
/* Needs a function that no library gives, so it cannot be loaded. */
#ifndef TV_UNRESOLVED
#define TV_UNRESOLVED 0
#endif
/* While an instance is open, the entry point gives 1 no record, 2 a record
 * with one output fewer, 3 a record that throws when it is switched on again
 * (effMainsChanged 1 after 0). */
#ifndef TV_SECOND
#define TV_SECOND 0
#endif
/* Each instance draws a number from rand() when it is made and adds a tenth
 * of it (0..0.1) to every output sample. */
#ifndef TV_RANDOM
#define TV_RANDOM 0
#endif
/* 1 "main", 2 "Main", 3 "VSTPluginMain", 0 none */
#ifndef TV_ENTRY
#define TV_ENTRY 1
#endif
#define TV_UNIQUE_ID 0x54657374 /* 'Test' */
#define TV_MAX_PARAMS 64
/* The parameters it keeps values of (a host refuses more than it can hold). */
#define TV_KEPT_PARAMS (TV_PARAMS < TV_MAX_PARAMS ? TV_PARAMS : TV_MAX_PARAMS)

#define EXPORT __attribute__((visibility("default")))

typedef struct Instance {
    VstEffectRecord record; /* first, so a record pointer is an instance pointer */
    VstHostCallback host;
    int number;
    float params[TV_MAX_PARAMS];
    int editorOpen;
    VstEditorRect rect;
    struct Instance* unclosableBefore;
    int madeBeside; /* another instance was open when this one was made */
    int switchedOff;
    float drawn;
} Instance;

static pthread_mutex_t g_lock = PTHREAD_MUTEX_INITIALIZER;
static char g_log[1 << 16];
static size_t g_logLength;
static char g_lastLine[256];
static int g_instances;
static int g_alive;
static Instance* g_last;
static void (*g_hook)(const char* where);
/* A change of the plug-in's own, waiting for the next process or editor idle call. */
enum { AutomateNow, AutomateInProcess, AutomateInIdle };
static int g_automateWhen;
static int g_automateIndex = -1;
static float g_automateValue;

#if TV_THROW || TV_SECOND == 3
/* testvst_throw.cpp */
void testvst_throw(const char* what);
#endif
#if TV_UNRESOLVED
void testvst_missing(void);
#endif

/* Appends a line; a line equal to the one before it is not repeated, so a
 * long render logs "replace" once. */
static void Log(const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    pthread_mutex_lock(&g_lock);
    if (strcmp(line, g_lastLine) != 0) {
        size_t n = strlen(line);
        if (g_logLength + n + 2 < sizeof g_log) {
            memcpy(g_log + g_logLength, line, n);
            g_log[g_logLength + n] = '\n';
            g_logLength += n + 1;
            g_log[g_logLength] = '\0';
        }
        memcpy(g_lastLine, line, n + 1);
    }
    pthread_mutex_unlock(&g_lock);
}

EXPORT const char* testvst_log(void) { return g_log; }

EXPORT void testvst_clear_log(void) {
    pthread_mutex_lock(&g_lock);
    g_logLength = 0;
    g_log[0] = '\0';
    g_lastLine[0] = '\0';
    pthread_mutex_unlock(&g_lock);
}

EXPORT int testvst_alive(void) { return g_alive; }

/* Called with "entry" and "open" at those points, on the thread of the call. */
EXPORT void testvst_set_hook(void (*hook)(const char* where)) { g_hook = hook; }

static intptr_t CallHost(Instance* in, VstEffectRecord* effect, int32_t opcode, int32_t index, float opt) {
    intptr_t answer = in->host(effect, opcode, index, 0, NULL, opt);
    Log("#%d host %d %d %g -> %ld", in->number, opcode, index, (double)opt, (long)answer);
    return answer;
}

/* The plug-in sets a parameter itself and tells the host, as a plug-in does
 * when its own editor or its own automation moves one. */
static void Automate(Instance* in, int index, float value) {
    in->params[index] = value;
    CallHost(in, &in->record, hostAutomate, index, TV_PLAIN_AUTOMATION ? -24.0f + 48.0f * value : value);
}

static void AutomateIfDue(Instance* in, int when) {
    if (g_automateIndex < 0 || g_automateWhen != when) return;
    int index = g_automateIndex;
    g_automateIndex = -1;
    Automate(in, index, g_automateValue);
}

/* The plug-in changes a parameter of its own: now, on the calling thread
 * (in the instance made last), in the next process call, or in the next idle
 * call of its editor. */
EXPORT void testvst_automate(int when, int index, float value) {
    if (when == AutomateNow) {
        if (g_last) Automate(g_last, index, value);
        return;
    }
    g_automateWhen = when;
    g_automateValue = value;
    g_automateIndex = index;
}

static const char* ParamName(int index, char* buffer) {
    switch (index) {
        case 0: return " LowCutFreq";
        case 1: return "Gain";
        case 2: return "Mix";
        default: sprintf(buffer, "Param %d", index); return buffer;
    }
}

static void SetParameter(VstEffectRecord* e, int32_t index, float value) {
    Instance* in = (Instance*)e;
    Log("#%d set %d %.9g", in->number, index, (double)value);
    if (index >= 0 && index < TV_KEPT_PARAMS) in->params[index] = value;
}

static float GetParameter(VstEffectRecord* e, int32_t index) {
    Instance* in = (Instance*)e;
    return index >= 0 && index < TV_KEPT_PARAMS ? in->params[index] : -1.0f;
}

/* out = in * 2 * Gain + Mix, every output reading input (output mod inputs);
 * then the inputs are overwritten, as plug-ins that work in place do. */
static void Render(VstEffectRecord* e, float** inputs, float** outputs, int32_t frames, int add) {
    Instance* in = (Instance*)e;
    const float gain = TV_PARAMS > 1 ? 2.0f * in->params[1] : 1.0f;
    const float mix = TV_PARAMS > 2 ? in->params[2] : 0.0f;
    for (int o = 0; o < TV_OUTPUTS; ++o) {
        const float* source = TV_INPUTS > 0 ? inputs[o % (TV_INPUTS > 0 ? TV_INPUTS : 1)] : NULL;
        for (int32_t i = 0; i < frames; ++i) {
            float v = (source ? source[i] * gain : 0.0f) + mix + in->drawn;
            outputs[o][i] = add ? outputs[o][i] + v : v;
        }
    }
    for (int k = 0; k < TV_INPUTS; ++k)
        for (int32_t i = 0; i < frames; ++i) inputs[k][i] = 12345.0f;
    AutomateIfDue(in, AutomateInProcess);
}

static void ProcessReplacing(VstEffectRecord* e, float** inputs, float** outputs, int32_t frames) {
    Log("#%d replace %d", ((Instance*)e)->number, frames);
    Render(e, inputs, outputs, frames, 0);
}

static void ProcessAccumulating(VstEffectRecord* e, float** inputs, float** outputs, int32_t frames) {
    Log("#%d process %d", ((Instance*)e)->number, frames);
    Render(e, inputs, outputs, frames, 1);
}

static intptr_t Dispatcher(VstEffectRecord* e, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    Instance* in = (Instance*)e;
    char buffer[64];
    switch (opcode) {
        case effEditIdle: break; /* counted apart: it comes every tick */
        case effEditOpen: Log("#%d disp %d %d %s", in->number, opcode, index, ptr ? "parent" : "none"); break;
        default: Log("#%d disp %d %d %ld %g", in->number, opcode, index, (long)value, (double)opt); break;
    }
    switch (opcode) {
        case effOpen:
            if (g_hook) g_hook("open");
#if TV_THROW == 2
            testvst_throw("effOpen failed");
#endif
            if (TV_EARLY_CALLS) CallHost(in, e, hostAutomate, 0, 0.75f);
            return 0;
        case effMainsChanged:
#if TV_SECOND == 3
            if (value == 1 && in->switchedOff && in->madeBeside) testvst_throw("switched on again");
#endif
            if (value == 0) in->switchedOff = 1;
            if (TV_EARLY_CALLS) CallHost(in, e, hostAutomate, 0, 0.75f);
            return 0;
        case effSetProgram:
            if (TV_EARLY_CALLS) CallHost(in, e, hostAutomate, 0, 0.75f);
            return 0;
        case effClose:
            --g_alive;
            if (g_last == in) g_last = NULL;
            free(in);
            return 1;
        case effGetParamName:
            if (index < 0 || index >= TV_PARAMS) return 0;
            strcpy((char*)ptr, ParamName(index, buffer));
            return 1;
        case effGetParamDisplay:
            if (index < 0 || index >= TV_KEPT_PARAMS) return 0;
            sprintf((char*)ptr, "%.3f", (double)in->params[index]);
            return 1;
        case effGetParamLabel:
            if (index < 0 || index >= TV_PARAMS) return 0;
            strcpy((char*)ptr, index == 1 ? "dB" : "%");
            return 1;
        case effIdentify: return TV_IDENTIFY;
        case effEditGetRect:
            if (!TV_EDITOR) return 0;
            *(VstEditorRect**)ptr = &in->rect;
            return 1;
        case effEditOpen:
            if (!TV_EDITOR) return 0;
            in->editorOpen = 1;
            in->rect.bottom = 100;
            in->rect.right = 200;
            return 1;
        case effEditClose:
            in->editorOpen = 0;
            return 1;
        case effEditIdle:
            if (in->editorOpen) AutomateIfDue(in, AutomateInIdle);
            return 0;
        default: return 0;
    }
}

/* Without a dispatcher nothing can close an effect, and an entry that throws never hands its
   effect over: the library holds every one of those it made. */
static Instance* g_unclosable;

static VstEffectRecord* Entry(VstHostCallback host) {
    const int another = g_alive > 0;
    if (TV_SECOND == 1 && another) {
        Log("refused");
        return NULL;
    }
    Instance* in = (Instance*)calloc(1, sizeof(Instance));
    if (TV_NO_DISPATCHER || TV_THROW == 1) {
        in->unclosableBefore = g_unclosable;
        g_unclosable = in;
    }
    in->host = host;
    in->madeBeside = another;
    if (TV_RANDOM) in->drawn = 0.1f * (float)rand() / (float)RAND_MAX;
    in->number = ++g_instances;
    ++g_alive;
    Log("#%d entry", in->number);
    if (g_hook) g_hook("entry");
#if TV_UNRESOLVED
    testvst_missing();
#endif
#if TV_THROW == 1
    testvst_throw("no licence for this machine");
#endif
    if (TV_EARLY_CALLS) {
        CallHost(in, NULL, hostVersion, 0, 0.0f);
        CallHost(in, NULL, hostCurrentId, 0, 0.0f);
        CallHost(in, &in->record, hostAutomate, 1, 0.5f);
    }
    if (TV_NULL_RECORD) {
        --g_alive;
        free(in);
        return NULL;
    }
    VstEffectRecord* r = &in->record;
    r->magic = TV_MAGIC;
    r->dispatcher = TV_NO_DISPATCHER ? NULL : Dispatcher;
    r->process = ProcessAccumulating;
    r->processReplacing = TV_REPLACING ? ProcessReplacing : NULL;
    r->setParameter = SetParameter;
    r->getParameter = TV_NO_GETPARAMETER ? NULL : GetParameter;
    r->numPrograms = 1;
    r->numParams = TV_PARAMS;
    r->numInputs = TV_INPUTS;
    r->numOutputs = TV_OUTPUTS - (TV_SECOND == 2 && another ? 1 : 0);
    r->flags = (TV_REPLACING ? VST_FLAG_CAN_REPLACE : 0) | (TV_EDITOR ? VST_FLAG_HAS_EDITOR : 0);
    r->uniqueID = TV_UNIQUE_ID + in->number;
    r->version = 1;
    for (int i = 0; i < TV_KEPT_PARAMS; ++i) in->params[i] = (float)(i + 1) / (float)(TV_PARAMS + 1);
    if (TV_PARAMS > 1) in->params[1] = 0.5f; /* unity gain */
    if (TV_PARAMS > 2) in->params[2] = 0.25f;
    g_last = in;
    return r;
}

#if TV_ENTRY == 1
EXPORT VstEffectRecord* EntryMain(VstHostCallback host) __asm__("main");
VstEffectRecord* EntryMain(VstHostCallback host) { return Entry(host); }
#elif TV_ENTRY == 2
EXPORT VstEffectRecord* EntryMain(VstHostCallback host) __asm__("Main");
VstEffectRecord* EntryMain(VstHostCallback host) { return Entry(host); }
#elif TV_ENTRY == 3
EXPORT VstEffectRecord* VSTPluginMain(VstHostCallback host);
VstEffectRecord* VSTPluginMain(VstHostCallback host) { return Entry(host); }
#else
/* No entry point: a library that is no plug-in. */
EXPORT int testvst_not_a_plugin(void) { return Entry(NULL) != NULL; }
#endif
