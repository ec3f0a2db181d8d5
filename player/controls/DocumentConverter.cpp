/*
 * Runs LibreOffice without a window to turn a document into a PDF in an output folder, then hands
 * the PDF's path to `done`, or calls `failed`. Only one conversion runs at a time: Convert first
 * cancels any running one. FProcess is the state that Convert, its `finish` callback and Cancel
 * share; clearing it and disconnecting the process ensures that at most one outcome is reported.
 * LessonConfinement decides whether the process runs through the sandbox wrapper, runs directly,
 * or does not run at all. A single-shot timer kills a process that hangs.
 */
#include "DocumentConverter.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <utility>

#include "LessonProgram.h"
#include "Sandbox.h"

namespace kel {

namespace {

// A conversion takes about a second; one that hangs is given up.
constexpr int kConversionTimeoutMs = 60000;

}  // namespace

TDocumentConverter::TDocumentConverter(QString profileFolder, QObject* parent)
    : QObject(parent), FProfileFolder(std::move(profileFolder)) {}

TDocumentConverter::~TDocumentConverter() {
    // Kills and disconnects a running conversion, so none of its callbacks runs after the
    // converter is gone.
    Cancel();
}

QString TDocumentConverter::Program() {
    // Tries "soffice" first, then "libreoffice". The result is empty when neither is found; an
    // unconfined start then fails, which reaches `finish(false)` through errorOccurred.
    QString program = QStandardPaths::findExecutable("soffice");
    return program.isEmpty() ? QStandardPaths::findExecutable("libreoffice") : program;
}

void TDocumentConverter::Convert(const QString& document, const QString& outFolder,
                                 std::function<void(const QString& pdf)> done,
                                 std::function<void()> failed) {
    // A previous conversion is dropped without calling its `done` or `failed`.
    Cancel();
    QDir().mkpath(outFolder);
    // `outFolder` is joined without a separator, so it must end in one. For example, "/tmp/out/"
    // with "a.b.docx" gives "/tmp/out/a.b.pdf", because completeBaseName keeps every suffix but
    // the last.
    const QString pdf = outFolder + QFileInfo(document).completeBaseName() + ".pdf";
    // Removes any older PDF, so that the check in `finish` only passes for output of this run.
    QFile::remove(pdf);
    auto* process = new QProcess(this);
    FProcess = process;
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());

    // Copied into each connection below. Whichever runs first clears FProcess and disconnects the
    // process from this object, so the other can no longer call it.
    auto finish = [this, process, pdf, done = std::move(done),
                   failed = std::move(failed)](bool ok) {
        FProcess = nullptr;
        process->disconnect(this);
        process->deleteLater();
        if (ok && QFileInfo(pdf).isFile())
            done(pdf);
        else
            failed();
    };
    // Success needs a normal exit with status 0, and the PDF must also exist.
    connect(process, &QProcess::finished, this, [finish](int status, QProcess::ExitStatus exit) {
        finish(exit == QProcess::NormalExit && status == 0);
    });
    connect(process, &QProcess::errorOccurred, this, [finish](QProcess::ProcessError error) {
        // Errors other than a failed start are followed by `finished`, which reports them, so only
        // this one ends the conversion here.
        if (error == QProcess::FailedToStart)
            finish(false);
    });
    // The timer is a child of the process and goes away with it. A kill ends in `finished` with a
    // crash exit, and therefore in `failed`.
    auto* timeout = new QTimer(process);
    timeout->setSingleShot(true);
    connect(timeout, &QTimer::timeout, process, &QProcess::kill);
    const QStringList arguments = {
        "-env:UserInstallation=" + QUrl::fromLocalFile(FProfileFolder).toString(),
        "--headless",
        "--norestore",
        "--convert-to",
        "pdf",
        "--outdir",
        outFolder,
        document};
    // LibreOffice parses a file that came with the bundle: it runs in the lessons' sandbox,
    // reaching the document, its output folder and its profile; where the sandbox cannot run,
    // only when running unconfined was asked for.
    switch (LessonConfinement()) {
        // Each mount maps a path to the same path inside the sandbox, so the arguments' paths stay
        // valid there. The document can only be read; the output folder and the profile can be
        // written.
        case TConfinement::Confined: {
            QDir().mkpath(FProfileFolder);
            platform::SandboxRequest sandbox;
            sandbox.Arguments.push_back(Program().toStdString());
            for (const QString& argument : arguments)
                sandbox.Arguments.push_back(argument.toStdString());
            sandbox.Folder = outFolder.toStdString();
            sandbox.Mounts = {
                {platform::SandboxMount::ReadOnly, document.toStdString(), document.toStdString()},
                {platform::SandboxMount::ReadWrite, outFolder.toStdString(),
                 outFolder.toStdString()},
                {platform::SandboxMount::ReadWrite, FProfileFolder.toStdString(),
                 FProfileFolder.toStdString()}};
            // The first argument of the request is the program to start and the rest are its
            // arguments. Each environment entry "NAME=value" is split at its first '=' and added
            // to the system environment.
            const platform::SpawnRequest request = platform::SandboxedRequest(sandbox);
            QStringList wrapped;
            for (size_t i = 1; i < request.Arguments.size(); ++i)
                wrapped << QString::fromStdString(request.Arguments[i]);
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            for (const std::string& variable : request.Environment) {
                const size_t equals = variable.find('=');
                environment.insert(QString::fromStdString(variable.substr(0, equals)),
                                   QString::fromStdString(variable.substr(equals + 1)));
            }
            process->setProcessEnvironment(environment);
            process->start(QString::fromStdString(request.Arguments[0]), wrapped);
            break;
        }
        case TConfinement::Unconfined:
            process->start(Program(), arguments);
            break;
        case TConfinement::Refused:
            // The failure is posted to the event loop, so `failed` never runs inside Convert
            // itself. Because the process is its context, a Cancel before then drops it.
            QTimer::singleShot(0, process, [finish] { finish(false); });
            break;
    }
    // Started in every case; for a refused conversion the queued failure comes first.
    timeout->start(kConversionTimeoutMs);
}

void TDocumentConverter::Cancel() {
    if (!FProcess)
        return;
    // FProcess is cleared and the process disconnected before the kill, so `finish` never runs and
    // neither callback is called. Waiting up to a second lets the kill take effect before
    // deletion.
    QProcess* process = std::exchange(FProcess, nullptr);
    process->disconnect(this);
    process->kill();
    process->waitForFinished(1000);
    process->deleteLater();
}

}  // namespace kel
