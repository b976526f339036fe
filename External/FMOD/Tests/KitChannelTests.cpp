// Channels, rendered through the WAV output: DSP-clock delays exact to the
// frame, settings given while paused, loops and the end callback, positions,
// levels, pan and pitch, and channel groups.
#include <gtest/gtest.h>

#include <thread>

#include "External/FMOD/FMODKit.h"
#include "External/FMOD/Tests/KitTestSupport.h"

using AudioAnalysis::OnsetFrame;
using AudioAnalysis::Wave;

namespace
{
// The last frame of a channel whose magnitude is above the threshold; -1 when none.
long long LastFrame(const Wave& wave, int channel, float threshold)
{
    // The condition compares i before decrementing it, so the body sees the last frame down to 0,
    // and an empty wave falls through to -1 without the unsigned index wrapping into a read.
    for (size_t i = wave.Frames(); i-- > 0;)
        if (std::fabs(wave.At(i, channel)) > threshold)
            return static_cast<long long>(i);
    return -1;
}
} // namespace

// Each case renders a click whose only loud frame is its first, so the position of that frame in
// the file is the exact frame at which the channel started.
TEST(FMODKitTiming, AStartDelayStartsTheClickAtItsFrame)
{
    struct Case
    {
        uint64_t clock;     // the delay's clock
        int updatesBefore;  // blocks mixed before it is set
        long long expected; // the click's frame in the file
    };
    // An update mixes one block of 1024 frames. 1500 lies 476 frames into the second block, 1024
    // falls exactly on a block's edge, and 5000 is set after one block and still counts from the
    // clock's zero, not from the call. 10 has already passed once two blocks are mixed, so the
    // click comes at the first frame still to be mixed, 2 * 1024 = 2048.
    for (const Case& test : {Case{1500, 0, 1500}, Case{1024, 0, 1024}, Case{5000, 1, 5000}, Case{10, 2, 2048}})
    {
        WavSystem kit("start_delay");
        kit.Init();
        kit.Update(test.updatesBefore);
        FMOD::Sound* click = MakeSound(kit.Get(), Click(4096), 48000);
        Play(kit.Get(), click,
             [&](FMOD::Channel* channel)
             {
                 // The 64-bit clock is passed as two 32-bit halves, the high one first; the second
                 // cast keeps just the low bits.
                 ASSERT_EQ(channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, static_cast<unsigned>(test.clock >> 32),
                                             static_cast<unsigned>(test.clock)),
                           FMOD_OK);
             });
        // Six blocks are 6144 frames, enough to reach the latest start, 5000.
        kit.Update(6);
        Wave wave = kit.Finish();
        EXPECT_EQ(OnsetFrame(wave, 0, 0.5f), test.expected) << test.clock;
        // The first and last loud frames being the same proves that the click sounded once and was
        // not smeared or repeated.
        EXPECT_EQ(LastFrame(wave, 0, 0.5f), test.expected) << test.clock;
    }
}

// Two channels of one looping ramp are panned hard to opposite sides, so that one file shows both:
// the left one ends at clock 2500, the right one pauses at 1800. Frame n of the ramp holds (n + 1)
// / 48000, so a sample's value tells which frame of the sound was played.
TEST(FMODKitTiming, EndAndPauseDelaysStopTheChannelAtTheirFrame)
{
    WavSystem kit("end_pause_delay");
    kit.Init();
    FMOD::Sound* ramp = MakeSound(kit.Get(), Ramp(48000), 48000, FMOD_LOOP_NORMAL);
    FMOD::Channel* ended = Play(kit.Get(), ramp,
                                [](FMOD::Channel* channel)
                                {
                                    channel->setPan(-1.0f);
                                    channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_END, 0, 2500);
                                });
    FMOD::Channel* paused = Play(kit.Get(), ramp,
                                 [](FMOD::Channel* channel)
                                 {
                                     channel->setPan(1.0f);
                                     channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_PAUSE, 0, 1800);
                                     // Type 0 is only kept: it neither starts, ends nor pauses the channel.
                                     channel->setDelay(kFMODDelayTypeStoredOnly, 7, 1);
                                 });
    unsigned hi = 0, lo = 0;
    ASSERT_EQ(paused->getDelay(FMOD_DELAYTYPE_DSPCLOCK_PAUSE, &hi, &lo), FMOD_OK);
    EXPECT_EQ(hi, 0u);
    EXPECT_EQ(lo, 1800u);
    ASSERT_EQ(paused->getDelay(kFMODDelayTypeStoredOnly, &hi, &lo), FMOD_OK);
    EXPECT_EQ(hi, 7u);
    EXPECT_EQ(lo, 1u);
    // One past the highest delay type the kit accepts is refused.
    EXPECT_EQ(paused->setDelay(static_cast<FMOD_DELAYTYPE>(4), 0, 0), kFMODInvalidParameter);
    // Three blocks take the clock to 3072, past both delays.
    kit.Update(3);
    bool playing = true;
    // The channel ended within the last block mixed, so its handle still answers FMOD_OK and
    // reports that it is not playing; the handle becomes invalid with the following update.
    EXPECT_EQ(ended->isPlaying(&playing), FMOD_OK);
    EXPECT_FALSE(playing);
    bool isPaused = false;
    paused->getPaused(&isPaused);
    EXPECT_TRUE(isPaused);
    unsigned position = 0;
    paused->getPosition(&position, FMOD_TIMEUNIT_PCM);
    // The position stands at the next frame to play: frames 0 to 1799 were heard.
    EXPECT_EQ(position, 1800u);
    // Unpaused again, it goes on from where it paused.
    paused->setPaused(false);
    kit.Update();
    Wave wave = kit.Finish();
    // The end clock is exclusive: with the end at 2500, frame 2499 is the last one heard.
    EXPECT_EQ(LastFrame(wave, 0, 0.0f), 2499);
    EXPECT_GT(wave.At(2499, 0), 0.0f);
    EXPECT_FLOAT_EQ(wave.At(1799, 1), 1800.0f / 48000.0f);
    EXPECT_EQ(wave.At(1800, 1), 0.0f);
    EXPECT_EQ(wave.At(3071, 1), 0.0f);
    // The fourth block starts at 3072 and continues with ramp frame 1800, worth 1801 / 48000, so
    // no frame is lost or repeated over the pause. It also shows that a pause delay whose clock
    // has passed does not stop the channel a second time.
    EXPECT_FLOAT_EQ(wave.At(3072, 1), 1801.0f / 48000.0f);
}

// Volume, frequency, pan and start delay are all given before the channel is heard. The very first
// sample must already have them in full, with no glide from the default values.
TEST(FMODKitTiming, SettingsGivenWhilePausedHoldFromTheFirstSample)
{
    WavSystem kit("paused_settings");
    kit.Init();
    FMOD::Sound* ramp = MakeSound(kit.Get(), Ramp(48000), 48000);
    Play(kit.Get(), ramp,
         [](FMOD::Channel* channel)
         {
             channel->setVolume(0.25f);
             channel->setFrequency(96000.0f);
             channel->setPan(-1.0f);
             channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, 0, 700);
         });
    kit.Update(2);
    Wave wave = kit.Finish();
    EXPECT_EQ(OnsetFrame(wave, 0, 0.0f), 700);
    // Twice the frequency: every other frame of the ramp, at a quarter of its level.
    EXPECT_FLOAT_EQ(wave.At(700, 0), 0.25f * 1.0f / 48000.0f);
    // At 96000 Hz on a 48000 Hz output the channel advances two ramp frames per output frame:
    // output 701 plays ramp frame 2, worth 3 / 48000, and output 800 plays ramp frame 200, worth
    // 201 / 48000.
    EXPECT_FLOAT_EQ(wave.At(701, 0), 0.25f * 3.0f / 48000.0f);
    EXPECT_FLOAT_EQ(wave.At(800, 0), 0.25f * 201.0f / 48000.0f);
    // Hard left from the first sample, so the right side never gets a value above zero.
    EXPECT_EQ(OnsetFrame(wave, 1, 0.0f), -1);
}

namespace
{
// What CountEnd saw, held in one global because the test reads it after the callback has run. A
// test that uses it resets it first.
struct EndCalls
{
    int count = 0;
    std::thread::id thread;
    FMOD_CHANNEL* channel = nullptr;
};
EndCalls s_EndCalls;

// Records the end of a channel and ignores the other callback types. The user data must be
// &s_EndCalls, so a channel given this callback needs setUserData(&s_EndCalls) as well.
FMOD_RESULT CountEnd(FMOD_CHANNEL* channel, FMOD_CHANNEL_CALLBACKTYPE type, void*, void*)
{
    if (type == kFMODChannelCallbackEnd)
    {
        ++s_EndCalls.count;
        s_EndCalls.thread = std::this_thread::get_id();
        s_EndCalls.channel = channel;
        // The channel still answers during its end callback.
        void* userdata = nullptr;
        EXPECT_EQ(reinterpret_cast<FMOD::Channel*>(channel)->getUserData(&userdata), FMOD_OK);
        EXPECT_EQ(userdata, &s_EndCalls);
    }
    return FMOD_OK;
}
} // namespace

// The same 1000-frame click plays looped on the left and once on the right. The one-shot channel
// goes through three states: playing, ended but still answering, and gone after its callback.
TEST(FMODKitTiming, LoopNormalRepeatsAndLoopOffEndsWithItsCallbackInTheNextUpdate)
{
    s_EndCalls = EndCalls();
    WavSystem kit("loops");
    kit.Init();
    FMOD::Sound* looped = MakeSound(kit.Get(), Click(1000), 48000, FMOD_LOOP_NORMAL);
    FMOD::Sound* once = MakeSound(kit.Get(), Click(1000), 48000, FMOD_LOOP_OFF);
    Play(kit.Get(), looped, [](FMOD::Channel* channel) { channel->setPan(-1.0f); });
    FMOD::Channel* single = Play(kit.Get(), once,
                                 [](FMOD::Channel* channel)
                                 {
                                     channel->setPan(1.0f);
                                     channel->setUserData(&s_EndCalls);
                                     channel->setCallback(&CountEnd);
                                 });
    // The block covers frames 0 to 1023, so the 1000-frame sound runs out inside it.
    kit.Update();
    // It ended during this update's blocks: the callback comes with the next update.
    bool playing = true;
    single->isPlaying(&playing);
    EXPECT_FALSE(playing);
    EXPECT_EQ(s_EndCalls.count, 0);
    kit.Update();
    EXPECT_EQ(s_EndCalls.count, 1);
    // The callback runs on the thread that calls update, not on one of the kit's own.
    EXPECT_EQ(s_EndCalls.thread, std::this_thread::get_id());
    EXPECT_EQ(s_EndCalls.channel, reinterpret_cast<FMOD_CHANNEL*>(single));
    // Then the channel is gone.
    EXPECT_EQ(single->isPlaying(&playing), kFMODInvalidHandle);
    // Two more updates show that the callback is not repeated, and bring the file to 4096 frames,
    // so that the loop's click at 4000 is in it.
    kit.Update(2);
    EXPECT_EQ(s_EndCalls.count, 1);
    Wave wave = kit.Finish();
    for (size_t frame : {0u, 1000u, 2000u, 3000u, 4000u})
        EXPECT_FLOAT_EQ(wave.At(frame, 0), 1.0f) << frame;
    EXPECT_FLOAT_EQ(wave.At(0, 1), 1.0f);
    EXPECT_EQ(LastFrame(wave, 1, 0.0f), 0);
}

// The loop mode is set on the channel against that of its sound, once in each direction; the
// channel's setting must win. A second system then checks the bidirectional loop.
TEST(FMODKitTiming, SetModeChangesTheLoopOfOneChannel)
{
    WavSystem kit("channel_modes");
    kit.Init();
    FMOD::Sound* once = MakeSound(kit.Get(), Click(1000), 48000, FMOD_LOOP_OFF);
    FMOD::Sound* looped = MakeSound(kit.Get(), Click(1000), 48000, FMOD_LOOP_NORMAL);
    FMOD::Channel* nowLooping = Play(kit.Get(), once,
                                     [](FMOD::Channel* channel)
                                     {
                                         channel->setPan(-1.0f);
                                         ASSERT_EQ(channel->setMode(FMOD_LOOP_NORMAL), FMOD_OK);
                                     });
    Play(kit.Get(), looped,
         [](FMOD::Channel* channel)
         {
             channel->setPan(1.0f);
             ASSERT_EQ(channel->setMode(FMOD_LOOP_OFF), FMOD_OK);
         });
    FMOD_MODE mode = 0;
    ASSERT_EQ(nowLooping->getMode(&mode), FMOD_OK);
    // Only the loop bits are compared, since the mode may carry other flags too.
    EXPECT_EQ(mode & (FMOD_LOOP_OFF | FMOD_LOOP_NORMAL), static_cast<FMOD_MODE>(FMOD_LOOP_NORMAL));
    kit.Update(4);
    Wave wave = kit.Finish();
    for (size_t frame : {0u, 1000u, 2000u, 3000u})
        EXPECT_FLOAT_EQ(wave.At(frame, 0), 1.0f) << frame;
    EXPECT_FLOAT_EQ(wave.At(0, 1), 1.0f);
    EXPECT_EQ(LastFrame(wave, 1, 0.0f), 0);

    // A bidirectional loop turns at the last frame and at the first.
    WavSystem bidirectional("bidirectional_loop");
    bidirectional.Init();
    FMOD::Sound* ramp = MakeSound(bidirectional.Get(), Ramp(4), 48000, kFMODModeLoopBidirectional);
    Play(bidirectional.Get(), ramp);
    bidirectional.Update();
    Wave turned = bidirectional.Finish();
    // The ramp's four frames are 1/4 to 4/4. The end frames are not doubled at the turns, so the
    // pattern repeats after 6 frames: 1 2 3 4 3 2, then 1 again.
    const float expected[] = {1, 2, 3, 4, 3, 2, 1, 2, 3, 4, 3};
    for (size_t i = 0; i < sizeof(expected) / sizeof(expected[0]); ++i)
        EXPECT_FLOAT_EQ(turned.At(i, 0), expected[i] / 4.0f) << i;
}

// One channel is placed by frame, the other by time, on opposite sides of the same 48000-frame
// ramp.
TEST(FMODKitTiming, SetPositionInPCMAndMilliseconds)
{
    WavSystem kit("positions");
    kit.Init();
    FMOD::Sound* ramp = MakeSound(kit.Get(), Ramp(48000), 48000);
    Play(kit.Get(), ramp,
         [](FMOD::Channel* channel)
         {
             channel->setPan(-1.0f);
             EXPECT_EQ(channel->setPosition(4800, FMOD_TIMEUNIT_PCM), FMOD_OK);
             // Valid frames are 0 to 47999, so a position equal to the length is refused. The
             // earlier position stays in force: the left side begins with 4801 / 48000.
             EXPECT_EQ(channel->setPosition(48000, FMOD_TIMEUNIT_PCM), kFMODInvalidParameter);
         });
    FMOD::Channel* byTime = Play(kit.Get(), ramp,
                                 [](FMOD::Channel* channel)
                                 {
                                     channel->setPan(1.0f);
                                     // 50 ms at 48000 Hz is frame 2400.
                                     EXPECT_EQ(channel->setPosition(50, FMOD_TIMEUNIT_MS), FMOD_OK);
                                 });
    kit.Update();
    unsigned position = 0;
    byTime->getPosition(&position, FMOD_TIMEUNIT_PCM);
    EXPECT_EQ(position, 2400u + 1024u);
    byTime->getPosition(&position, FMOD_TIMEUNIT_MS);
    // The division is whole: 3424 frames are 71.33 ms, reported as 71.
    EXPECT_EQ(position, (2400u + 1024u) * 1000u / 48000u);
    Wave wave = kit.Finish();
    EXPECT_FLOAT_EQ(wave.At(0, 0), 4801.0f / 48000.0f);
    EXPECT_FLOAT_EQ(wave.At(0, 1), 2401.0f / 48000.0f);
}

// The left channel plays alone for four blocks, then a second one joins on the right at half
// volume. The sine's 4800 frames hold exactly 100 periods, so its loop has no jump that would
// disturb the measured levels.
TEST(FMODKitLevels, VolumeAndPanScaleTheirSides)
{
    WavSystem kit("volume_pan");
    kit.Init();
    FMOD::Sound* sine = MakeSound(kit.Get(), Sine(1000.0, 48000, 4800), 48000, FMOD_LOOP_NORMAL);
    Play(kit.Get(), sine, [](FMOD::Channel* channel) { channel->setPan(-1.0f); });
    kit.Update(4);
    Play(kit.Get(), sine,
         [](FMOD::Channel* channel)
         {
             channel->setPan(1.0f);
             channel->setVolume(0.5f);
         });
    kit.Update(4);
    Wave wave = kit.Finish();
    // Alone on the left, nothing on the right.
    EXPECT_EQ(AudioAnalysis::Peak(wave, 1, 0, 4096), 0.0f);
    float left = AudioAnalysis::Rms(wave, 0, 4096, 8192);
    float right = AudioAnalysis::Rms(wave, 1, 4096, 8192);
    // A sine of amplitude 0.5 has an RMS of 0.5 / sqrt(2), about 0.354, so a hard pan passes the
    // full level to its side.
    EXPECT_NEAR(left, 0.5f / std::sqrt(2.0f), 0.005f);
    EXPECT_NEAR(right / left, 0.5f, 0.005f);
}

// The left channel is sped up with setFrequency; the right one leaves its frequency alone and
// relies on the conversion from the sound's rate to the output's.
TEST(FMODKitLevels, FrequencyChangesPitchAndLength)
{
    WavSystem kit("frequency");
    kit.Init();
    FMOD::Sound* sine = MakeSound(kit.Get(), Sine(1000.0, 48000, 24000), 48000);
    FMOD::Sound* slower = MakeSound(kit.Get(), Sine(1000.0, 44100, 44100), 44100, FMOD_LOOP_NORMAL);
    Play(kit.Get(), sine,
         [](FMOD::Channel* channel)
         {
             channel->setPan(-1.0f);
             channel->setFrequency(96000.0f);
         });
    Play(kit.Get(), slower, [](FMOD::Channel* channel) { channel->setPan(1.0f); });
    kit.Update(24);
    Wave wave = kit.Finish();
    // The tolerance is one step of a spectrum over 8192 frames, about 5.86 Hz. The window ends
    // before the left sound does, near frame 12000.
    const double bin = 48000.0 / 8192.0;
    EXPECT_NEAR(AudioAnalysis::StrongestFrequency(wave, 0, 0, 8192), 2000.0, bin);
    // Half the length: 24000 frames played in 12000.
    EXPECT_NEAR(static_cast<double>(LastFrame(wave, 0, 0.0f)), 12000.0, 2.0);
    // A 44.1 kHz sound on the 48 kHz output keeps its frequency.
    EXPECT_NEAR(AudioAnalysis::StrongestFrequency(wave, 1, 0, 8192), 1000.0, bin);
}

// The channel plays in the child, which sits below the parent, so both groups' settings apply:
// volume 0.5 * 0.5 = 0.25 and pitch 2.0 * 1.5 = 3, which moves 1000 Hz to 3000 Hz.
TEST(FMODKitGroups, VolumePitchAndMuteMultiplyDownTheTree)
{
    WavSystem kit("group_tree");
    kit.Init();
    FMOD::ChannelGroup* parent = nullptr;
    FMOD::ChannelGroup* child = nullptr;
    ASSERT_EQ(kit->createChannelGroup("parent", &parent), FMOD_OK);
    ASSERT_EQ(kit->createChannelGroup("child", &child), FMOD_OK);
    ASSERT_EQ(kit.Master()->addGroup(parent), FMOD_OK);
    ASSERT_EQ(parent->addGroup(child), FMOD_OK);
    parent->setVolume(0.5f);
    child->setVolume(0.5f);
    parent->setPitch(2.0f);
    child->setPitch(1.5f);
    FMOD::Sound* sine = MakeSound(kit.Get(), Sine(1000.0, 48000, 48000), 48000, FMOD_LOOP_NORMAL);
    Play(kit.Get(), sine, [&](FMOD::Channel* channel) { channel->setChannelGroup(child); });
    kit.Update(10);
    // Muting the parent alone must silence a channel that belongs to the child.
    parent->setMute(true);
    kit.Update(2);
    Wave wave = kit.Finish();
    EXPECT_NEAR(AudioAnalysis::Rms(wave, 0, 0, 8192), 0.25f * 0.5f / std::sqrt(2.0f), 0.002f);
    EXPECT_NEAR(AudioAnalysis::StrongestFrequency(wave, 0, 0, 8192), 3000.0, 48000.0 / 8192.0);
    // A block for the change to arrive, then silence.
    EXPECT_EQ(AudioAnalysis::Peak(wave, 0, 11 * 1024, 12 * 1024), 0.0f);
}

// A group has at most one parent, so adding it elsewhere takes it out of the old one, and a group
// can't be put beneath itself or its own descendant.
TEST(FMODKitGroups, AddGroupMovesTheChildAndRefusesACycle)
{
    WavSystem kit("group_moves");
    kit.Init();
    FMOD::ChannelGroup* a = nullptr;
    FMOD::ChannelGroup* b = nullptr;
    FMOD::ChannelGroup* c = nullptr;
    kit->createChannelGroup("a", &a);
    kit->createChannelGroup("b", &b);
    kit->createChannelGroup("c", &c);
    // Starts as a non-null group so that the null read back shows that getParentGroup wrote it.
    FMOD::ChannelGroup* parent = kit.Master();
    EXPECT_EQ(c->getParentGroup(&parent), FMOD_OK);
    EXPECT_EQ(parent, nullptr);
    ASSERT_EQ(a->addGroup(c), FMOD_OK);
    ASSERT_EQ(b->addGroup(c), FMOD_OK);
    int count = -1;
    a->getNumGroups(&count);
    EXPECT_EQ(count, 0);
    b->getNumGroups(&count);
    EXPECT_EQ(count, 1);
    c->getParentGroup(&parent);
    EXPECT_EQ(parent, b);
    // b already holds c, so this would close a ring; the next line is the shortest ring, a group
    // within itself.
    EXPECT_EQ(c->addGroup(b), kFMODInvalidParameter);
    EXPECT_EQ(c->addGroup(c), kFMODInvalidParameter);
    // The master group is refused as a child even though no addGroup here has placed it above c.
    EXPECT_EQ(c->addGroup(kit.Master()), kFMODInvalidParameter);
    char name[64] = {};
    kit.Master()->getName(name, sizeof(name));
    EXPECT_STREQ(name, "FMOD master group");
    // Only the child's own head links it to its parent.
    FMOD::DSP* head = nullptr;
    // After the move from a to b a single output must be left; a second would mean that the
    // connection to a had survived and c would be heard twice.
    c->getDSPHead(&head);
    int outputs = 0;
    head->getNumOutputs(&outputs);
    EXPECT_EQ(outputs, 1);
}

namespace
{
// A signal every sample format holds exactly: multiples of 1/128.
float FormatSample(size_t i, int channel)
{
    return static_cast<float>(static_cast<int>((i * 37 + static_cast<size_t>(channel) * 71) % 200) - 100) / 128.0f;
}

// Writes the signal as interleaved raw samples, integers signed and low byte first. Frame 0 of
// channel 0 is -100/128: the byte -100 in PCM8, and -25600 in PCM16, stored as 00 9C.
std::vector<unsigned char> Encode(FMOD_SOUND_FORMAT format, size_t frames, int channels)
{
    std::vector<unsigned char> bytes;
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
        {
            float value = FormatSample(i, c);
            int32_t whole;
            switch (format)
            {
            case kFMODSoundFormatPCM8:
                bytes.push_back(static_cast<unsigned char>(static_cast<int8_t>(value * 128.0f)));
                break;
            case kFMODSoundFormatPCM16:
                whole = static_cast<int32_t>(value * 32768.0f);
                bytes.push_back(static_cast<unsigned char>(whole));
                bytes.push_back(static_cast<unsigned char>(whole >> 8));
                break;
            case kFMODSoundFormatPCM24:
                whole = static_cast<int32_t>(value * 8388608.0f);
                for (int b = 0; b < 3; ++b)
                    bytes.push_back(static_cast<unsigned char>(whole >> (8 * b)));
                break;
            case kFMODSoundFormatPCM32:
                whole = static_cast<int32_t>(static_cast<double>(value) * 2147483648.0);
                for (int b = 0; b < 4; ++b)
                    bytes.push_back(static_cast<unsigned char>(whole >> (8 * b)));
                break;
            // Float samples are stored as they lie in memory.
            default:
                bytes.insert(bytes.end(), reinterpret_cast<const unsigned char*>(&value),
                             reinterpret_cast<const unsigned char*>(&value) + 4);
                break;
            }
        }
    return bytes;
}

// Plays 1000 frames of the signal in the given format for three blocks and returns the rendered
// file. The sound is at 44.1 kHz, so it lasts about 1088 output frames and the render crosses the
// loop's seam twice.
Wave RenderFormat(FMOD_SOUND_FORMAT format, int channels)
{
    WavSystem kit("formats");
    kit.Init();
    std::vector<unsigned char> bytes = Encode(format, 1000, channels);
    FMOD_CREATESOUNDEXINFO exinfo = {};
    exinfo.cbsize = sizeof(exinfo);
    // The length is in bytes, not frames: 1000 stereo frames of PCM24 are 6000. Raw data has no
    // header, so the channels, rate and format must come from this record.
    exinfo.length = static_cast<unsigned>(bytes.size());
    exinfo.numchannels = channels;
    exinfo.defaultfrequency = 44100;
    exinfo.format = format;
    FMOD::Sound* sound = nullptr;
    // EXPECT and not ASSERT, because gtest's fatal checks can only return from functions that
    // return void.
    EXPECT_EQ(kit->createSound(reinterpret_cast<const char*>(bytes.data()), kFMODModeFromMemory | kFMODModeRaw | FMOD_LOOP_NORMAL, &exinfo,
                               &sound),
              FMOD_OK);
    Play(kit.Get(), sound);
    kit.Update(3);
    return kit.Finish();
}
} // namespace

// The float render is first checked against the signal itself, then serves as the reference for
// the integer formats.
TEST(FMODKitLevels, EverySampleFormatPlaysTheSameFrames)
{
    for (int channels : {1, 2})
    {
        Wave reference = RenderFormat(kFMODSoundFormatFloat, channels);
        ASSERT_EQ(reference.Frames(), 3072u);
        // Resampled from 44.1 kHz: frame 1 of the output lies between frames 0 and 1 of the sound.
        EXPECT_FLOAT_EQ(reference.At(1, 0), FormatSample(0, 0) + (FormatSample(1, 0) - FormatSample(0, 0)) * 0.91875f);
        if (channels == 2)
        {
            EXPECT_FLOAT_EQ(reference.At(0, 1), FormatSample(0, 1));
        }
        for (FMOD_SOUND_FORMAT format : {kFMODSoundFormatPCM8, kFMODSoundFormatPCM16, kFMODSoundFormatPCM24, kFMODSoundFormatPCM32})
        {
            Wave wave = RenderFormat(format, channels);
            // Stops here on a mismatch, as the loop below indexes both waves by the length of one.
            ASSERT_EQ(wave.samples.size(), reference.samples.size());
            size_t differing = 0;
            for (size_t i = 0; i < wave.samples.size(); ++i)
                if (std::fabs(wave.samples[i] - reference.samples[i]) > 1e-6f)
                    ++differing;
            // Counting the differences gives one message per format instead of thousands.
            EXPECT_EQ(differing, 0u) << format << " " << channels;
        }
    }
}

namespace
{
// Two sounds of the format in the master group: one at the output's rate
// from frame 1724 on (inside the second block), ending inside the fourth,
// and one at 44.1 kHz from the start, both changed after two blocks so
// that their gains move across the third. A channel whose wave data is kept
// mixes through rows of its own; the others go straight into the group's mix.
Wave RenderAtOwnRate(FMOD_SOUND_FORMAT format, int channels, bool kept)
{
    WavSystem kit(kept ? "own_rate_kept" : "own_rate");
    kit.Init();
    std::vector<unsigned char> bytes = Encode(format, 2000, channels);
    // Both sounds are made from the same bytes; just the rate and the loop mode differ, so one
    // needs resampling and the other does not.
    auto make = [&](int rate, FMOD_MODE loop)
    {
        FMOD_CREATESOUNDEXINFO exinfo = {};
        exinfo.cbsize = sizeof(exinfo);
        exinfo.length = static_cast<unsigned>(bytes.size());
        exinfo.numchannels = channels;
        exinfo.defaultfrequency = rate;
        exinfo.format = format;
        FMOD::Sound* sound = nullptr;
        EXPECT_EQ(kit->createSound(reinterpret_cast<const char*>(bytes.data()), kFMODModeFromMemory | kFMODModeRaw | loop, &exinfo, &sound),
                  FMOD_OK);
        return sound;
    };
    // Its contents are not used: calling getWaveData is what makes the channel keep its wave.
    float wave[64];
    FMOD::Channel* first = Play(kit.Get(), make(48000, FMOD_LOOP_OFF),
                                [&](FMOD::Channel* channel)
                                {
                                    // 1724 is 700 frames into the second block; 2000 frames later,
                                    // at 3724, the sound ends 652 frames into the fourth. Both
                                    // edges therefore fall inside a block, not on its border.
                                    channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, 0, 1724);
                                    channel->setPan(-0.25f);
                                    if (kept)
                                        channel->getWaveData(wave, 64, 0);
                                });
    FMOD::Channel* second = Play(kit.Get(), make(44100, FMOD_LOOP_NORMAL),
                                 [&](FMOD::Channel* channel)
                                 {
                                     channel->setVolume(0.5f);
                                     if (kept)
                                         channel->getWaveData(wave, 64, 0);
                                 });
    kit.Update(2);
    // Changed between blocks while both sounds play, so that the two ways of mixing must also
    // agree while the gains move.
    EXPECT_EQ(first->setPan(0.3f), FMOD_OK);
    EXPECT_EQ(second->setVolume(0.3f), FMOD_OK);
    kit.Update(2);
    return kit.Finish();
}
} // namespace

// Renders the same scene twice, differing only in whether the channels keep their wave, for mono
// and stereo and for an integer and a float format.
TEST(FMODKitLevels, SoundsMixToTheSameSamplesWhetherOrNotTheirWaveIsKept)
{
    for (FMOD_SOUND_FORMAT format : {kFMODSoundFormatPCM16, kFMODSoundFormatFloat})
        for (int channels : {1, 2})
        {
            Wave direct = RenderAtOwnRate(format, channels, false);
            Wave rows = RenderAtOwnRate(format, channels, true);
            ASSERT_EQ(direct.Frames(), 4096u);
            // The sound at the output's rate adds to the other from frame 1724 to 3724.
            const float single = rows.At(1723, 0), both = rows.At(1724, 0);
            EXPECT_NE(single, both) << format << " " << channels;
            // Exact equality with no tolerance: both ways must produce identical floats, so a
            // change to the arithmetic or its order in just one of them can fail here.
            EXPECT_EQ(direct.samples, rows.samples) << format << " " << channels;
        }
}

// A handle must go stale when its channel ends, when its system closes and when its system is
// released, even if a newer channel is playing by then. The handles are declared outside the block
// so that they outlive the first system.
TEST(FMODKitChannels, AHandleKeptAfterItsChannelEndedNamesNothing)
{
    FMOD::Channel* first = nullptr;
    FMOD::Channel* second = nullptr;
    {
        WavSystem kit("stale_handles");
        kit.Init();
        FMOD::Sound* once = MakeSound(kit.Get(), Level(100, 0.5f), 48000);
        FMOD::Sound* looped = MakeSound(kit.Get(), Level(100, 0.5f), 48000, FMOD_LOOP_NORMAL);
        first = Play(kit.Get(), once);
        // The 100-frame sound ends in the first block, and the second update retires its channel.
        kit.Update(2);
        // The ended channel's place is taken by the next one.
        second = Play(kit.Get(), looped);
        ASSERT_NE(second, first);
        bool playing = false;
        EXPECT_EQ(first->isPlaying(&playing), kFMODInvalidHandle);
        // If the old handle still reached the reused place, this would silence the new channel and
        // the stop below would end it; the checks on second show that neither happened.
        EXPECT_EQ(first->setVolume(0.0f), kFMODInvalidHandle);
        EXPECT_EQ(first->stop(), kFMODInvalidHandle);
        EXPECT_EQ(second->isPlaying(&playing), FMOD_OK);
        EXPECT_TRUE(playing);
        float volume = 0.0f;
        second->getVolume(&volume);
        EXPECT_EQ(volume, 1.0f);
        FMOD::Channel* listed = nullptr;
        ASSERT_EQ(kit.Master()->getChannel(0, &listed), FMOD_OK);
        EXPECT_EQ(listed, second);
        kit.Update();
        // Close ends every channel.
        ASSERT_EQ(kit->close(), FMOD_OK);
        EXPECT_EQ(second->isPlaying(&playing), kFMODInvalidHandle);
        // The same system is opened again and plays a new channel, so that a handle from before
        // the close has something it could wrongly match.
        kit.Init();
        Play(kit.Get(), looped);
        EXPECT_EQ(second->setPaused(true), kFMODInvalidHandle);
    }
    // Nor does a handle of a system released, when another system plays.
    WavSystem other("stale_handles_other");
    other.Init();
    FMOD::Sound* level = MakeSound(other.Get(), Level(100, 0.5f), 48000, FMOD_LOOP_NORMAL);
    // Gives the new system a live channel, so that the old handles are refused while there is one
    // they could be mistaken for.
    Play(other.Get(), level);
    bool playing = false;
    EXPECT_EQ(second->isPlaying(&playing), kFMODInvalidHandle);
    EXPECT_EQ(first->isPlaying(&playing), kFMODInvalidHandle);
}
