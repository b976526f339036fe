// What fuzz_audiomixer and its seed writer share: the input is the reader
// byte (FuzzRecordReader) and then an AudioMixer's stored record. The target
// gives the mixer a master group object for the constant's first group and a
// snapshot object per snapshot name of the constant.
#pragma once

#include "Testing/AudioMixerConstantBuilder.h"

// The demo's mixer: Master, Music and Effects; "Normal" and "Quiet" (Music at
// -12 dB).
inline AudioMixerConstantBuilder FuzzDemoMixerBuilder()
{
    AudioMixerConstantBuilder b;
    const UInt32 music = b.AddGroup("Music", 0);
    b.AddGroup("Effects", 0);
    b.AddSnapshot("Normal");
    b.SetValue(b.AddSnapshot("Quiet"), b.GroupAt(music).volumeIndex, -12.0f);
    return b;
}

// Every kind of effect: a fader, a kit echo with a wet level, a duck fed by a
// send, a receive fed by a silent send, a plug-in; curves and exposed names.
inline AudioMixerConstantBuilder FuzzEveryEffectMixerBuilder()
{
    AudioMixerConstantBuilder b;
    const UInt32 music = b.AddGroup("Music", 0, -3.0f);
    const UInt32 effects = b.AddGroup("Effects", 0);
    b.AddEffect(audio::mixer::kEffectFader, music);
    b.AddEffect(6, music, {500.0f, 0.5f, 2.0f, 1.0f, 0.0f}, -6.0f);
    const UInt32 duck = b.AddDuck(music);
    const UInt32 receive = b.AddEffect(audio::mixer::kEffectReceive, effects);
    b.AddSend(effects, duck, 0.0f);
    b.AddSend(music, receive, -80.0f);
    b.AddPlugin("Test Gain", effects, {0.5f}, 0.0f);
    b.GroupAt(effects).solo = true;
    b.AddSnapshot("Normal");
    const UInt32 quiet = b.AddSnapshot("Quiet");
    b.SetValue(quiet, b.GroupAt(music).volumeIndex, -12.0f);
    for (UInt32 curve = 0; curve < 6; ++curve)
        b.SetTransition(quiet, 6 + curve, curve);
    b.Expose("MusicVolume", b.GroupAt(music).volumeIndex);
    b.Expose("EchoWet", 6);
    return b;
}
