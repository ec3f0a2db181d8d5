/*
 * Holds the player's shared paths, file helpers and the one-instance channel. InitCommon must run
 * before TempDir, SystemDir or anything built on TempDir, including the instance socket path. A
 * later start asks a running player to come forward by sending one line, "activate" or "open
 * <encoded path>", over a local socket named from the title and user. TInstanceListener answers
 * each line with "ok" and then runs its callback from the event loop.
 */
#include "Common.h"

#include <QColor>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLibraryInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPixmap>
#include <QTimer>
#include <optional>

#include "Error.h"
#include "FileRemoval.h"
#include "LocalSignal.h"
#include "PrivateDir.h"

namespace kel {

namespace {

// Empty strings until InitCommon fills them.
std::string GTempDir;
std::string GSystemDir;

constexpr int kActivationTimeoutMs = 2000;
const char kActivateRequest[] = "activate";
// Followed by a blank and the bundle's path, percent-encoded so that any file name fits on the
// request's one line.
const char kOpenRequest[] = "open";
// A request longer than any path's could be is no request of ours.
constexpr qint64 kRequestLimit = 64 * 1024;

// Named from the title and the user, inside the user's private folder, so no other user can
// create or redirect it.
std::string InstanceSocketPath(const std::string& title) {
    // The key joins the title and the numeric user id, so each user gets a separate socket; the
    // name uses the first 12 hex digits of its SHA-1.
    QByteArray key =
        QByteArray::fromStdString(title + "/" + std::to_string(platform::CurrentUserId()));
    QByteArray digest = QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(12);
    return TempDir() + "instance-" + digest.toStdString();
}

}  // namespace

const std::string& TempDir() {
    return GTempDir;
}

const std::string& SystemDir() {
    return GSystemDir;
}

std::string DataDir() {
    // The candidates are tried in this order, and the first existing folder wins;
    // canonicalFilePath resolves the "/.." of the first candidate.
    const QString beside = QCoreApplication::applicationDirPath() + "/../share/kelplayer";
    for (const QString& folder :
         {beside, QStringLiteral(KEL_INSTALL_DATA_DIR), QStringLiteral(KEL_BUILD_DATA_DIR)}) {
        QFileInfo info(folder);
        if (info.isDir())
            return info.canonicalFilePath().toStdString() + "/";
    }
    return {};
}

void InitCommon() {
    // GetTempDir may throw, and then GSystemDir stays empty.
    GTempDir = GetTempDir();
    GSystemDir = GetSystemDir();
}

std::string PrivateTempFolder() {
    return platform::TemporaryBase() + "/kelplayer-" + std::to_string(platform::CurrentUserId()) +
           "/";
}

std::string GetTempDir() {
    const std::string folder = PrivateTempFolder();
    // The trailing "/" is dropped for the check; an empty result means the folder is usable,
    // anything else is the reason it is not.
    std::string refusal = platform::PreparePrivateFolder(folder.substr(0, folder.size() - 1));
    if (!refusal.empty())
        throw Error(refusal);
    return folder;
}

std::string GetSystemDir() {
    std::string folder = QLibraryInfo::path(QLibraryInfo::LibrariesPath).toStdString();
    AddBackslash(folder);
    return folder;
}

void ResourceToFile(const std::string& type, const std::string& name, const std::string& file) {
    // The whole path is lower-cased, so the type and name passed in may use any case.
    QString path = QString::fromStdString(":/" + type + "/" + name).toLower();
    QFile resource(path);
    if (!resource.open(QIODevice::ReadOnly))
        throw Error("The program's resource " + type + " " + name + " is missing");
    QByteArray bytes = resource.readAll();
    QFile out(QString::fromStdString(file));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Error("Cannot create file \"" + file + "\". " + out.errorString().toStdString());
    // A short write counts as a failure just as an error does.
    if (out.write(bytes) != bytes.size())
        throw Error("Cannot write file \"" + file + "\". " + out.errorString().toStdString());
}

bool ShellDelete(const std::string& path) {
    std::string target = path;
    if (!target.empty() && target.back() == '/')
        target.pop_back();
    // A bare "/" ends up empty here and deletes nothing.
    if (target.empty())
        return false;
    size_t slash = target.rfind('/');
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    if (!platform::HasWildcards(name))
        return platform::RemoveTree(target);
    std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    std::vector<std::string> matches = platform::MatchNames(folder, name);
    bool ok = !matches.empty();
    for (const std::string& match : matches)
        ok = platform::RemoveTree(match) && ok;
    return ok;
}

bool ActivateRunningInstance(const std::string& title, const std::string& bundle) {
    // toPercentEncoding also encodes "/" and blanks, so "/a b" is sent as "open %2Fa%20b" and
    // cannot be split by its own blank.
    const std::string request =
        bundle.empty() ? std::string(kActivateRequest)
                       : std::string(kOpenRequest) + " " +
                             QByteArray::fromStdString(bundle).toPercentEncoding().toStdString();
    return platform::SendLocalRequest(InstanceSocketPath(title), request, kActivationTimeoutMs);
}

TInstanceListener::TInstanceListener(const std::string& title,
                                     std::function<void(const std::string& bundle)> activate)
    : FServer(new QLocalServer(this)), FActivate(std::move(activate)) {
    QString path = QString::fromStdString(InstanceSocketPath(title));
    // UserAccessOption limits connections to the same user.
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket file left by a player that did not end cleanly answers nobody; the start-up has
    // already found that no player listens there.
    QLocalServer::removeServer(path);
    // A failed listen is not thrown; it shows only through Listening().
    FServer->listen(path);
    QObject::connect(FServer, &QLocalServer::newConnection, this, [this] {
        // Several clients may connect before the signal is handled, so the loop takes every
        // pending one.
        while (QLocalSocket* client = FServer->nextPendingConnection()) {
            QObject::connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            QObject::connect(client, &QLocalSocket::readyRead, this, [this, client] {
                // A line that has not fully arrived waits for more data, unless the buffer already
                // exceeds the limit.
                if (!client->canReadLine()) {
                    if (client->bytesAvailable() > kRequestLimit)
                        client->disconnectFromServer();
                    return;
                }
                const QByteArray request = client->readLine(kRequestLimit).trimmed();
                const QByteArray open = QByteArray(kOpenRequest) + " ";
                std::optional<std::string> bundle;
                // "activate" yields an empty bundle; "open " with nothing after it, or any other
                // text, yields none, yet it is still answered "ok".
                if (request == kActivateRequest)
                    bundle = std::string();
                else if (request.startsWith(open) && request.size() > open.size())
                    bundle =
                        QByteArray::fromPercentEncoding(request.mid(open.size())).toStdString();
                client->write("ok\n");
                client->disconnectFromServer();
                // Carried out from the event loop, not inside the socket's own signal: opening
                // another bundle takes a while and may show an error report.
                if (bundle)
                    QTimer::singleShot(0, this, [this, path = *bundle] { FActivate(path); });
            });
        }
    });
}

bool TInstanceListener::Listening() const {
    return FServer->isListening();
}

void FillBitmap(QImage& bitmap, const QColor& colour) {
    bitmap.fill(colour);
}

void FillBitmap(QPixmap& bitmap, const QColor& colour) {
    bitmap.fill(colour);
}

}  // namespace kel
