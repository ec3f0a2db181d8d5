/*
 * Test doubles built on the inert lesson controls. The flash double logs each movie, property and
 * variable call in Calls, and throws for any target listed in FailingTargets. The media player
 * double keeps its play state in a public State field that play and pause write and that tests may
 * set directly; it can also be made to throw when asked for that state. Warm-ups, stops and closes
 * are counted. TestControls gives the window a factory that makes these three doubles.
 */
#pragma once
// Test doubles of the lesson controls: the inert controls plus a log of what the window asked
// and switches that make single operations fail.

#include <QStringList>

#include "Error.h"
#include "InertControls.h"

namespace kel::test {

class TTestFlash : public TInertFlash {
  public:
    using TInertFlash::TInertFlash;

    void SetMovie(const QString& movie) override {
        Calls << "Movie " + movie;
        TInertFlash::SetMovie(movie);
    }
    // The call is logged before the failure check, so Calls also shows a call that threw.
    void TSetProperty(const QString& target, int property, const QString& value) override {
        Calls << QString("TSetProperty %1 %2 %3").arg(target).arg(property).arg(value);
        if (FailingTargets.contains(target))
            throw Error("the movie has no clip " + target.toStdString());
        TInertFlash::TSetProperty(target, property, value);
    }
    void SetVariable(const QString& name, const QString& value) override {
        Calls << "SetVariable " + name + " " + value;
        TInertFlash::SetVariable(name, value);
    }

    void WarmUp() override { ++WarmUps; }

    QStringList Calls;
    QStringList FailingTargets;
    int WarmUps = 0;
};

class TTestMediaPlayer : public TInertMediaPlayer {
  public:
    using TInertMediaPlayer::TInertMediaPlayer;

    // With PlayStateFails set every query throws; otherwise it returns State as a test or the last
    // play or pause left it.
    int playState() const override {
        if (PlayStateFails)
            throw Error("the player cannot tell its state");
        return State;
    }
    void play() override { State = kPlaying; }
    void pause() override { State = kPaused; }
    // stop only counts and leaves State as it was.
    void stop() override { ++Stops; }
    void close() override {
        ++Closes;
        TInertMediaPlayer::close();
    }
    double currentMediaDuration() const override { return Duration; }

    int State = 0;
    double Duration = 0;
    bool PlayStateFails = false;
    int Stops = 0;
    int Closes = 0;
};

class TTestBrowser : public TInertBrowser {
  public:
    using TInertBrowser::TInertBrowser;

    void WarmUp() override { ++WarmUps; }

    int WarmUps = 0;
};

inline TLessonControlFactory TestControls() {
    return {
        [](QWidget* parent) { return new TTestFlash(parent); },
        [](QWidget* parent) { return new TTestMediaPlayer(parent); },
        [](QWidget* parent) { return new TTestBrowser(parent); },
    };
}

}  // namespace kel::test
