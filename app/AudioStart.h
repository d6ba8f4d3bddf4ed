#pragma once
// Audio switched on at the user's word, from the transport or from the settings dialog.
class TRealTimeEngine;

// Starts audio unless it would play nowhere: with no sound output device at all, or with an
// output port in use that has none, a message says why and audio stays off. False then.
// What the engine itself throws passes on.
bool StartAudioWhereItPlays(TRealTimeEngine& engine);
