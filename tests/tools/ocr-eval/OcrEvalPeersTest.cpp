// ocr-eval against a stand-in tesseract put first on its PATH: the peer runs with one OpenMP
// thread whatever the caller's environment says, each picture's row comes out when that picture
// is read (not when the whole corpus is), and a peer that fails or is missing says why in one
// line and, when it read nothing, fails the run.
#include "TestTime.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>

namespace {

struct Corpus {
    QTemporaryDir dir;
    QString pictures, peers, keep, gate;

    // Two pictures, and a stand-in tesseract whose body is `script` (sh, $1 the picture).
    explicit Corpus(const QByteArray &script)
    {
        pictures = dir.filePath(QStringLiteral("corpus"));
        peers = dir.filePath(QStringLiteral("bin"));
        keep = dir.filePath(QStringLiteral("keep"));
        gate = dir.filePath(QStringLiteral("gate"));
        QDir().mkpath(pictures);
        QDir().mkpath(peers);
        write(pictures + "/corpus.tsv", "a.png\tprint\teng\t1\nb.png\tprint\teng\t1\n");
        for (const char *name : {"a", "b"}) {
            write(pictures + "/" + name + ".png", "picture");
            write(pictures + "/" + name + ".txt", "limit 1");
        }
        if (!script.isEmpty()) {
            write(peers + "/tesseract", "#!/bin/sh\n" + script);
            QFile::setPermissions(peers + "/tesseract", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
    }

    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    void start(QProcess &p) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Only the stand-in: the real one may be installed.
        env.insert(QStringLiteral("PATH"), peers);
        // What a busy user's shell may hold: the peer must not inherit it.
        env.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("8"));
        env.insert(QStringLiteral("GATE"), gate);
        p.setProcessEnvironment(env);
        p.start(qEnvironmentVariable("OCR_EVAL"), {"--engine", "cli", "--keep", keep, pictures});
    }
};

struct Finished {
    int exitCode = -1;
    QString out, err;
};

Finished finish(QProcess &p)
{
    Finished f;
    if (!p.waitForFinished(ScaledMs(120000))) {
        p.kill();
        p.waitForFinished();
        return f;
    }
    f.exitCode = p.exitCode();
    f.out = QString::fromUtf8(p.readAllStandardOutput());
    f.err = QString::fromUtf8(p.readAllStandardError());
    return f;
}

struct PeerCase {
    const char *name;
    QByteArray script; // empty: no tesseract on the PATH at all
    int exitCode;
    QString errorLine; // a line of its errors, or empty when none is expected
};

class OcrEvalPeers : public testing::TestWithParam<PeerCase> {};

TEST_P(OcrEvalPeers, SaysWhatThePeerDidInOneLine)
{
    const PeerCase &c = GetParam();
    Corpus corpus(c.script);
    QProcess p;
    corpus.start(p);
    const Finished f = finish(p);
    ASSERT_EQ(f.exitCode, c.exitCode) << qPrintable(f.out) << qPrintable(f.err);
    if (c.errorLine.isEmpty())
        EXPECT_TRUE(f.err.isEmpty()) << qPrintable(f.err);
    else
        EXPECT_TRUE(f.err.split(u'\n').contains(c.errorLine)) << qPrintable(f.err);
    if (c.exitCode == 0) {
        // The peer saw one OpenMP thread: the stand-in printed its limit as the text.
        QFile kept(corpus.keep + "/a.cli.txt");
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll().trimmed(), "limit 1");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Peers, OcrEvalPeers,
    testing::Values(
        PeerCase{"ReadsWithOneThread", "echo \"limit $OMP_THREAD_LIMIT\"\n", 0, {}},
        PeerCase{"Fails", "echo 'Error opening data file eng.traineddata' >&2\nexit 1\n", 1,
                 "ocr-eval: cli failed on a.png: tesseract exited with status 1: Error opening data file "
                 "eng.traineddata"},
        PeerCase{"FailsOnOne", "case \"$1\" in *b.png) echo 'Empty page!!' >&2; exit 3;; esac\necho \"limit $OMP_THREAD_LIMIT\"\n", 0,
                 "ocr-eval: cli failed on b.png: tesseract exited with status 3: Empty page!!"},
        PeerCase{"Crashes", "kill -SEGV $$\n", 1, "ocr-eval: cli failed on a.png: tesseract crashed"},
        PeerCase{"Missing", "", 1, "ocr-eval: cli read none of the 2 pictures; its figures mean nothing"}),
    [](const testing::TestParamInfo<PeerCase> &info) { return std::string(info.param.name); });

// The second picture's read waits on a gate the test opens only once the first picture's row is
// out: a row printed at the end of the run never comes before it.
TEST(OcrEvalRows, EachPictureRowComesWhenItIsRead)
{
    Corpus corpus("case \"$1\" in *b.png) i=0; while [ ! -e \"$GATE\" ] && [ $i -lt 1200 ]; do /bin/sleep 0.1; "
                  "i=$((i+1)); done;; esac\necho 'limit 1'\n");
    QProcess p;
    corpus.start(p);
    QByteArray out;
    const auto until = std::chrono::steady_clock::now() + Scaled(std::chrono::seconds(60));
    while (!out.contains("picture  a.png") && std::chrono::steady_clock::now() < until) {
        p.waitForReadyRead(100);
        out += p.readAllStandardOutput();
    }
    EXPECT_TRUE(out.contains("picture  a.png")) << out.constData();
    EXPECT_FALSE(out.contains("picture  b.png")) << out.constData();
    Corpus::write(corpus.gate, "open");
    const Finished f = finish(p);
    EXPECT_EQ(f.exitCode, 0) << qPrintable(f.err);
    EXPECT_TRUE((out + f.out.toUtf8()).contains("picture  b.png"));
}

} // namespace
