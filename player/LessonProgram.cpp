#include "LessonProgram.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <QWidget>
#include <algorithm>
#include <fstream>
#include <functional>

#include "ClientWindows.h"
#include "KeyboardFocus.h"
#include "NativeWindows.h"
#include "ProcessGroup.h"
#include "Sandbox.h"
#include "WineHost.h"
#include "WinePrefix.h"

namespace kel {

namespace {

constexpr char kWineHostName[] = "kelwinehost.exe";
constexpr char kTarnButton[] = "TTarnButton";
constexpr int kProbeY = 16;
constexpr int kProbeDistances[] = {36, 63, 90, 90, 117};
constexpr auto kLayoutLimit = std::chrono::seconds(1);
constexpr auto kReleaseLimit = std::chrono::seconds(2);

// Qt places widgets in device-independent pixels; the window system counts device pixels.
QRect NativeRect(const QWidget& widget, QPoint topLeft) {
    const qreal ratio = widget.devicePixelRatioF();
    return QRect(topLeft * ratio, widget.size() * ratio);
}

// Page Down and Page Up stay the player's while a program's window is in the panel: X11 gives a
// key pressed over a window inside the focused one to that window, so the program would take
// them and the player would never see them.
class THeldKeys {
  public:
    explicit THeldKeys(platform::NativeWindows& windows) : FWindows(windows) {}
    ~THeldKeys() { Release(); }
    THeldKeys(const THeldKeys&) = delete;
    THeldKeys& operator=(const THeldKeys&) = delete;

    void Hold(platform::WindowId window) {
        if (FWindow == 0)
            FWindows.HoldNavigationKeys(window);
        FWindow = window;
    }
    void Release() {
        if (FWindow != 0)
            FWindows.ReleaseNavigationKeys(FWindow);
        FWindow = 0;
    }

  private:
    platform::NativeWindows& FWindows;
    platform::WindowId FWindow = 0;
};

// A native program: its own process group, its windows found and taken in through the window
// system.
class TNativeProcess : public TLessonProcess {
  public:
    TNativeProcess(platform::ProcessGroup group, platform::NativeWindows& windows)
        : FGroup(std::move(group)), FWindows(windows), FKeys(windows) {}

    bool Started() override { return true; }

    // Windows of any process the program started too: a launcher's program, or the program
    // inside its sandbox.
    std::vector<TTopWindow> TopLevelWindows() override {
        const std::vector<pid_t> tree = platform::ProcessTree(FGroup.Pid());
        auto inTree = [&tree](pid_t pid) {
            return std::find(tree.begin(), tree.end(), pid) != tree.end();
        };
        std::vector<TTopWindow> result;
        for (platform::WindowId w : FWindows.TopLevelWindowsOf(inTree))
            result.push_back({w, FWindows.HasChildren(w)});
        return result;
    }

    bool TakeIn(uint64_t handle, const TTakeIn& where) override {
        const auto window = static_cast<platform::WindowId>(handle);
        if (!FWindows.Exists(window))
            return false;
        const auto parent = static_cast<platform::WindowId>(where.Parent);
        // Held before the window comes under the pointer: a key pressed while it lays itself out
        // waits for the player.
        FKeys.Hold(parent);
        FWindows.TakeIn(window, parent, where.Area.x(), where.Area.y(), where.Area.width(),
                        where.Area.height());
        FWindows.AwaitLayout(window, kLayoutLimit);
        // A hidden window no longer answers the probe, so a second probe at the same point
        // reaches the window under it.
        for (const QPoint& probe : where.Probes) {
            const platform::WindowId found = FWindows.DeepestWindowAt(probe.x(), probe.y());
            if (FWindows.ClassName(found) == kTarnButton)
                FWindows.Hide(found);
        }
        return true;
    }

    bool HasEnded() override { return FGroup.HasEnded(); }
    TProgramFailure Failure() override {
        const int status = FGroup.ExitStatus();
        if (status > 0)
            return {TProgramProblem::EndedWithError, status};
        return {};
    }
    void Terminate() override { FGroup.Kill(); }
    void Release() override {
        FKeys.Release();
        FGroup.Release(kReleaseLimit);
    }

  private:
    platform::ProcessGroup FGroup;
    platform::NativeWindows& FWindows;
    THeldKeys FKeys;
};

// A Windows program under wine: the helper finds, styles and probes its windows inside wine;
// the X11 window it reports is then taken into the panel like a native one. A confined program
// may first wait for the player's wine prefix to be set up (the first time, or after wine was
// upgraded): the helper starts once that has ended.
class TWineProcess : public TLessonProcess {
  public:
    using TStartSetUp = std::function<platform::ProcessGroup()>;
    using TStartHost = std::function<platform::WineHost()>;

    // `startSetUp` starts the prefix's set-up (none: it needs none); `startHost` starts the
    // helper; `prefix`: the confined program's prefix, null when it runs unconfined.
    TWineProcess(TStartSetUp startSetUp, TStartHost startHost,
                 std::shared_ptr<const platform::WinePrefix> prefix,
                 platform::NativeWindows& windows)
        : FStartSetUp(std::move(startSetUp)),
          FStartHost(std::move(startHost)),
          FPrefix(std::move(prefix)),
          FWindows(windows),
          FKeys(windows) {
        if (FStartSetUp)
            FSetUp = FStartSetUp();
        else
            FHost = FStartHost();
    }

    bool Valid() const { return FSetUp.Pid() != 0 || FHost.Valid(); }

    bool Started() override {
        if (FSetUp.Pid() != 0) {
            if (!FSetUp.HasEnded())
                return false;
            FSetUpStatus = FSetUp.ExitStatus();
            FSetUp.Release(kReleaseLimit);
            // wine's first set-up of a prefix now and then fails where a second one, on a
            // fresh folder, succeeds; one more try, not more.
            if (FSetUpStatus != 0 && !FSetUpTriedAgain) {
                FSetUpTriedAgain = true;
                FPrefix->DiscardUnfinished();
                FSetUp = FStartSetUp();
                if (FSetUp.Pid() != 0) {
                    FSetUpStatus = 0;
                    return false;
                }
            }
            if (FSetUpStatus == 0) {
                FPrefix->FinishSetUp();
                FHost = FStartHost();
            }
        }
        return !FHost.Valid() || FHost.Started();
    }

    std::vector<TTopWindow> TopLevelWindows() override {
        std::vector<TTopWindow> result;
        if (FHost.Valid())
            for (const platform::WineWindow& w : FHost.TopLevelWindows())
                result.push_back({w.Handle, w.HasChildren});
        return result;
    }

    bool TakeIn(uint64_t handle, const TTakeIn& where) override {
        if (!FHost.Valid())
            return false;
        platform::WineTakeIn request{
            where.Screen.x(), where.Screen.y(), where.Screen.width(), where.Screen.height(), {}};
        for (const QPoint& probe : where.Probes)
            request.Probes.emplace_back(probe.x(), probe.y());
        const auto parent = static_cast<platform::WindowId>(where.Parent);
        FKeys.Hold(parent);
        std::optional<uint32_t> window = FHost.TakeIn(handle, request);
        if (!window)
            return false;
        if (*window != 0)
            FWindows.TakeIn(*window, parent, where.Area.x(), where.Area.y(), where.Area.width(),
                            where.Area.height());
        return true;
    }

    bool HasEnded() override {
        if (FSetUp.Pid() != 0)
            return false;
        return !FHost.Valid() || FHost.HasEnded();
    }
    // The helper says when wine could not start the program; the helper's own exit status is
    // wine's when wine could not run it at all, as is the set-up's.
    TProgramFailure Failure() override {
        if (FSetUpStatus > 0)
            return {TProgramProblem::HelperFailed, FSetUpStatus};
        if (FSetUp.Pid() != 0 || !FHost.Started())
            return {};
        if (!FHost.Valid())
            return {TProgramProblem::HelperFailed, 0};
        if (FHost.StartError() != 0)
            return {TProgramProblem::NotStarted, static_cast<long>(FHost.StartError())};
        const int helper = FHost.HelperExitStatus();
        if (helper > 0)
            return {TProgramProblem::HelperFailed, helper};
        const long code = FHost.ProgramExitCode();
        if (code > 0)
            return {TProgramProblem::EndedWithError, code};
        return {};
    }
    void Terminate() override {
        if (FSetUp.Pid() != 0)
            FSetUp.Kill();
        else if (FHost.Valid())
            FHost.Terminate();
    }
    void Release() override {
        FKeys.Release();
        FSetUp.Release(kReleaseLimit);
        FHost.Release();
        if (FPrefix)
            FPrefix->Clean();
    }

  private:
    TStartSetUp FStartSetUp;
    platform::ProcessGroup FSetUp;
    bool FSetUpTriedAgain = false;
    TStartHost FStartHost;
    std::shared_ptr<const platform::WinePrefix> FPrefix;
    int FSetUpStatus = 0;
    platform::WineHost FHost;
    platform::NativeWindows& FWindows;
    THeldKeys FKeys;
};

// Runs programs and takes their windows in through the platform's native windows.
class TSystemLessonHost : public TLessonHost {
  public:
    TSystemLessonHost(std::unique_ptr<platform::NativeWindows> windows, std::string workFolder)
        : FWindows(std::move(windows)), FWorkFolder(std::move(workFolder)) {
        while (FWorkFolder.size() > 1 && FWorkFolder.back() == '/')
            FWorkFolder.pop_back();
    }

    std::unique_ptr<TLessonProcess> Start(TProgramKind kind, const std::string& file,
                                          TProgramFailure& failure) override {
        const size_t slash = file.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : file.substr(0, slash + 1);
        const TConfinement confinement = LessonConfinement();
        if (confinement == TConfinement::Refused) {
            failure = {TProgramProblem::SandboxUnavailable, 0};
            return nullptr;
        }
        const bool confined = confinement == TConfinement::Confined;
        if (kind == TProgramKind::Native) {
            // Unpacked lesson files carry no execute permission; this one is ours to run.
            struct stat info {};
            if (::stat(file.c_str(), &info) == 0)
                ::chmod(file.c_str(), (info.st_mode & 07777) | S_IXUSR);
            platform::SpawnRequest request{{file}, folder, {}};
            if (confined) {
                platform::SandboxRequest sandbox;
                sandbox.Arguments = {file};
                sandbox.Folder = folder;
                sandbox.Mounts.push_back(
                    {platform::SandboxMount::ReadWrite, FWorkFolder, FWorkFolder});
                sandbox.KeepAlive = true;
                sandbox.Display = true;
                request = platform::SandboxedRequest(sandbox);
            }
            platform::ProcessGroup group = platform::ProcessGroup::Spawn(request);
            if (group.Pid() == 0)
                return nullptr;
            return std::make_unique<TNativeProcess>(std::move(group), *FWindows);
        }
        if (kind == TProgramKind::Windows) {
            const std::string wine = QStandardPaths::findExecutable("wine").toStdString();
            switch (platform::CheckWine(wine)) {
                case platform::WineReadiness::Missing:
                    failure = {TProgramProblem::WineMissing, 0};
                    return nullptr;
                case platform::WineReadiness::Missing32Bit:
                    failure = {TProgramProblem::Wine32Missing, 0};
                    return nullptr;
                case platform::WineReadiness::Ready:
                    break;
            }
            const std::string helper = WineHostPath();
            if (helper.empty()) {
                failure = {TProgramProblem::HelperMissing, 0};
                return nullptr;
            }
            std::unique_ptr<TWineProcess> process;
            if (confined)
                process = ConfinedWineProcess(wine, helper, file);
            else
                process = std::make_unique<TWineProcess>(
                    nullptr, [=] { return platform::WineHost::Start(wine, helper, file, nullptr); },
                    nullptr, *FWindows);
            if (!process->Valid()) {
                failure = {TProgramProblem::HelperFailed, 0};
                return nullptr;
            }
            return process;
        }
        return nullptr;
    }

    void ReturnFocus(QWidget& window) override { ReturnKeyboardFocus(window); }

  private:
    // Under the player's own prefix, in a sandbox that reaches the prefix (read-only) and the
    // lessons (as C:\lesson); the prefix is set up first where it needs it.
    std::unique_ptr<TWineProcess> ConfinedWineProcess(const std::string& wine,
                                                      const std::string& helper,
                                                      const std::string& file) {
        auto prefix = std::make_shared<platform::WinePrefix>(
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString() +
                "/kelplayer/wine",
            FWorkFolder + "-wine");
        TWineProcess::TStartSetUp startSetUp;
        if (prefix->NeedsSetUp(wine))
            startSetUp = [=] {
                return platform::ProcessGroup::Spawn(platform::SandboxedRequest(
                    prefix->SetUp(wine, platform::WineHost::Environment())));
            };
        const std::string work = FWorkFolder;
        auto startHost = [=] {
            const std::string inside = prefix->LessonPath(work, file);
            auto confine = [&](const platform::SpawnRequest& request) {
                platform::SandboxRequest sandbox;
                sandbox.Arguments = request.Arguments;
                sandbox.Folder = inside.substr(0, inside.rfind('/') + 1);
                sandbox.Mounts = prefix->ProgramMounts(work);
                sandbox.Environment = request.Environment;
                sandbox.Environment.push_back("WINEPREFIX=" + prefix->Folder());
                sandbox.Display = true;
                sandbox.Input = request.Input;
                sandbox.Output = request.Output;
                return platform::SandboxedRequest(sandbox);
            };
            return platform::WineHost::Start(wine, prefix->InstallHelper(helper), inside, confine);
        };
        return std::make_unique<TWineProcess>(startSetUp, startHost, prefix, *FWindows);
    }

    std::unique_ptr<platform::NativeWindows> FWindows;
    std::string FWorkFolder;
};

class TNullLessonHost : public TLessonHost {
  public:
    std::unique_ptr<TLessonProcess> Start(TProgramKind, const std::string&,
                                          TProgramFailure&) override {
        return nullptr;
    }
    void ReturnFocus(QWidget&) override {}
};

}  // namespace

TProgramKind ProgramKindOf(const std::string& file) {
    char head[4] = {};
    std::ifstream in(file, std::ios::binary);
    in.read(head, sizeof head);
    const std::string start(head, static_cast<size_t>(in.gcount()));
    if (start == std::string("\x7F"
                             "ELF",
                             4))
        return TProgramKind::Native;
    if (start.compare(0, 2, "MZ") == 0)
        return TProgramKind::Windows;
    return TProgramKind::None;
}

QString ProgramFailureText(const TProgramFailure& failure) {
    // The commands are Debian's: the player is packaged for it.
    const char* const kInstall32 =
        "dpkg --add-architecture i386\n"
        "apt-get update\n";
    switch (failure.Problem) {
        case TProgramProblem::None:
            return {};
        case TProgramProblem::WineMissing:
            return QCoreApplication::translate(
                       "LessonProgram",
                       "本课是 Windows 程序，需要 wine 才能运行，本机没有安装 wine。\n"
                       "请以 root 身份执行：") +
                   "\n" + kInstall32 + "apt-get install wine wine32:i386";
        case TProgramProblem::Wine32Missing:
            return QCoreApplication::translate(
                       "LessonProgram",
                       "本课是 32 位 Windows 程序，本机的 wine 缺少 32 位部分（wine32），"
                       "程序无法启动。\n请以 root 身份执行：") +
                   "\n" + kInstall32 + "apt-get install wine32:i386";
        case TProgramProblem::HelperMissing:
            return QCoreApplication::translate(
                       "LessonProgram",
                       "本课是 Windows 程序，播放器的 Windows 辅助程序 kelwinehost.exe 没有找到。\n"
                       "请以 root 身份重新安装播放器：") +
                   "\napt-get install --reinstall kelplayer";
        case TProgramProblem::HelperFailed:
            // Without a status the helper could not even be started.
            return (failure.Status > 0
                        ? QCoreApplication::translate(
                              "LessonProgram",
                              "wine 没能运行播放器的 Windows 辅助程序（退出状态 %1）。\n"
                              "请以 root 身份重新安装 wine：")
                              .arg(failure.Status)
                        : QCoreApplication::translate("LessonProgram",
                                                      "播放器的 Windows 辅助程序无法启动。\n请以 "
                                                      "root 身份重新安装 wine：")) +
                   "\napt-get install --reinstall wine wine32:i386";
        case TProgramProblem::NotStarted:
            return QCoreApplication::translate("LessonProgram", "本课的程序无法启动（错误 %1）。")
                .arg(failure.Status);
        case TProgramProblem::SandboxUnavailable:
            return QCoreApplication::translate("LessonProgram",
                                               "本课的程序只在沙箱（bubblewrap）中运行，但本机无法"
                                               "启动沙箱，程序没有运行。\n"
                                               "请以 root 身份安装 bubblewrap：") +
                   "\napt-get install bubblewrap\n" +
                   QCoreApplication::translate(
                       "LessonProgram",
                       "已经安装时，是内核不允许建立用户命名空间。确实信任本课件时，"
                       "可在设置环境变量 KELPLAYER_UNCONFINED=1 后启动播放器，"
                       "程序将不受限制地运行。");
        case TProgramProblem::EndedWithError:
            return QCoreApplication::translate("LessonProgram",
                                               "本课的程序出错结束（退出状态 %1），没有出现窗口。")
                .arg(failure.Status);
    }
    return {};
}

void StartLessonProgram(TProcessInfo& info, const std::string& file, TLessonHost& host) {
    info.Failure = {};
    const TProgramKind kind = ProgramKindOf(file);
    if (kind != TProgramKind::None)
        info.Process = host.Start(kind, file, info.Failure);
}

const TProgramFailure& CheckLessonProgram(TProcessInfo& info) {
    if (info.Process && info.Failure.Problem == TProgramProblem::None)
        info.Failure = info.Process->Failure();
    return info.Failure;
}

bool LessonProgramStarted(TProcessInfo& info) {
    return !info.Process || info.Process->Started();
}

uint64_t FindLessonWindow(TProcessInfo& info) {
    if (!info.Process)
        return 0;
    for (const TTopWindow& window : info.Process->TopLevelWindows())
        if (window.HasChildren)
            return window.Handle;
    return 0;
}

// The program draws in the display's pixels, also where Qt scales the player: its buttons lie
// that many display pixels from the panel's edge.
std::vector<QPoint> LessonButtonProbes(const QWidget& panel) {
    const QRect onScreen = NativeRect(panel, panel.mapToGlobal(QPoint(0, 0)));
    std::vector<QPoint> probes;
    for (int d : kProbeDistances)
        probes.emplace_back(onScreen.x() + onScreen.width() - d, onScreen.y() + kProbeY);
    return probes;
}

bool TakeInLessonWindow(TProcessInfo& info, uint64_t window, QWidget& panel) {
    if (!info.Process || window == 0)
        return false;
    // The window goes into the player's own window, over the panel (which is in front while a
    // program shows): a native window for the panel alone would turn its siblings, the web
    // engine's views among them, into native windows too.
    const QWidget& top = *panel.window();
    TTakeIn where{top.winId(), NativeRect(panel, panel.mapTo(&top, QPoint(0, 0))),
                  NativeRect(panel, panel.mapToGlobal(QPoint(0, 0))), LessonButtonProbes(panel)};
    return info.Process->TakeIn(window, where);
}

void TerminateLessonProgram(TProcessInfo& info) {
    info.Failure = {};
    if (!info.Process)
        return;
    if (!info.Process->HasEnded())
        info.Process->Terminate();
    info.Process->Release();
    info.Process.reset();
}

std::unique_ptr<TLessonHost> NullLessonHost() {
    return std::make_unique<TNullLessonHost>();
}

TConfinement LessonConfinement() {
    if (platform::SandboxAvailable())
        return TConfinement::Confined;
    return qEnvironmentVariable("KELPLAYER_UNCONFINED") == "1" ? TConfinement::Unconfined
                                                               : TConfinement::Refused;
}

std::unique_ptr<TLessonHost> DefaultLessonHost(const std::string& workFolder) {
    if (std::unique_ptr<platform::NativeWindows> windows = platform::CreateNativeWindows())
        return std::make_unique<TSystemLessonHost>(std::move(windows), workFolder);
    return NullLessonHost();
}

std::string WineHostPath() {
    for (const QString& path :
         {QCoreApplication::applicationDirPath() + "/" + kWineHostName,
          QStringLiteral(KEL_INSTALL_WINEHOST), QStringLiteral(KEL_BUILD_WINEHOST)}) {
        QFileInfo info(path);
        if (info.isFile())
            return info.canonicalFilePath().toStdString();
    }
    return {};
}

}  // namespace kel
