#pragma once
// The Media Player control: a QMediaPlayer (GStreamer) whose frames the control paints on its
// black background. It reports its state with the Media Player's numbers.
//
// Sound goes to an audio output only when the system lists an output device: without one
// (a machine with no sound card, a virtual display) the video plays silently instead of
// waiting on a sink that can never open. The list is read each time a video is opened, so a
// device that appears or goes while one plays counts from the next video on, which then sounds
// on the default device of that moment. Qt 6.4 never reports changes of the list on Linux, and
// its pipeline links an audio output only when it has it before its first media, so a change
// between sound and silence gets a new player.

#include <QImage>

#include "LessonControls.h"

class QAudioOutput;
class QMediaPlayer;
class QVideoSink;

namespace kel {

class TQtMediaPlayer;

// The control's "controls" object: the transport of its player.
class TQtMediaPlayerControls : public TMediaPlayerControls {
  public:
    explicit TQtMediaPlayerControls(const TQtMediaPlayer& owner) : FOwner(owner) {}

    void play() override;
    void pause() override;
    void stop() override;
    double currentPosition() const override;
    void setCurrentPosition(double seconds) override;

  private:
    const TQtMediaPlayer& FOwner;
};

// The control's "settings" object: the volume of its sound, also while there is no device.
class TQtMediaPlayerSettings : public TMediaPlayerSettings {
  public:
    explicit TQtMediaPlayerSettings(TQtMediaPlayer& owner) : FOwner(owner) {}

    int volume() const override { return FVolume; }
    // Outside 0 to 100, the nearest of them.
    void setVolume(int volume) override;

  private:
    friend class TQtMediaPlayer;
    // Heard as the teacher expects: each step of the volume sounds as loud a change.
    void ApplyTo(QAudioOutput& output) const;

    TQtMediaPlayer& FOwner;
    int FVolume = 100;
};

class TQtMediaPlayer : public TMediaPlayerControl {
  public:
    explicit TQtMediaPlayer(QWidget* parent = nullptr);

    // No menu of the control's own either way; false also keeps a right click from reaching
    // the widgets behind the control.
    bool enableContextMenu() const override { return FEnableContextMenu; }
    void setEnableContextMenu(bool enable) override;
    // True: the video is scaled to the control, proportions kept. False: shown at its own size,
    // or scaled down like that when it is larger than the control. Centred on black either way.
    bool stretchToFit() const override { return FStretchToFit; }
    void setStretchToFit(bool stretch) override;
    // Kept only: the control never shows controls of its own, whatever the mode.
    QString uiMode() const override { return FUiMode; }
    void setUiMode(const QString& mode) override { FUiMode = mode; }
    QString URL() const override { return FUrl; }
    void setURL(const QString& url) override;
    int playState() const override;
    TQtMediaPlayerControls& controls() override { return FControls; }
    TQtMediaPlayerSettings& settings() override { return FSettings; }
    double currentMediaDuration() const override;
    // Stops and lets go of the file: nothing is opened afterwards and the URL is empty.
    void close() override;

    // Where the current frame is painted; empty before the first frame and after close.
    QRect PictureRect() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    // A left button pressed and released on the control is its click.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    friend class TQtMediaPlayerControls;
    friend class TQtMediaPlayerSettings;

    // A player with an audio output on the default device when there is one.
    void MakePlayer();
    void FollowAudioDevices();

    QVideoSink* FSink;
    QImage FFrame;
    QMediaPlayer* FPlayer = nullptr;
    QAudioOutput* FAudio = nullptr;
    TQtMediaPlayerControls FControls;
    TQtMediaPlayerSettings FSettings;
    bool FPressed = false;
    bool FEnableContextMenu = true;
    bool FStretchToFit = false;
    QString FUiMode = "full";
    QString FUrl;
};

}  // namespace kel
