/*
 * Runs a Python probe as a child process and turns the JSON it prints into answers. For a single
 * question, the request becomes a command line, and the event loop runs until the probe's end or
 * failed start has been stored as an object or an error. A listener keeps its probe running
 * instead: start() waits for a ready line, and heard() closes the probe's input and parses the
 * rest of its output, so start() has to come first.
 */
#include "AtspiQuery.h"

#include "support/RunUntil.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

using namespace std::chrono_literals;

namespace {

// Beyond the probe's own wait, for it to start and walk the tree.
constexpr auto answerMargin = 20s;

// Options the request leaves unset are left out. Path {"Port", "COM1"} with lineAt 5 and the
// default wait gives, after the pid, "--line-at 5 --wait 10 -- Port COM1".
QStringList probeArguments(const AtspiRequest& request) {
    QStringList arguments{QStringLiteral(GLCDTERM_ATSPI_PROBE), QStringLiteral("--pid"),
                          QString::number(request.pid)};
    if (!request.role.isEmpty())
        arguments << QStringLiteral("--role") << request.role;
    if (request.range)
        arguments << QStringLiteral("--range") << QString::number(request.range->first)
                  << QString::number(request.range->second);
    if (request.lineAt)
        arguments << QStringLiteral("--line-at") << QString::number(*request.lineAt);
    if (request.tree)
        arguments << QStringLiteral("--tree");
    arguments << QStringLiteral("--wait") << QString::number(request.waitSeconds);
    // Names may start with a dash.
    return arguments << QStringLiteral("--") << request.path;
}

// A value that is no array, such as a missing key, gives an empty list.
QStringList strings(const QJsonValue& array) {
    QStringList texts;
    for (const QJsonValue& value : array.toArray())
        texts << value.toString();
    return texts;
}

// One run of the probe; its answer is in once it has ended or failed to start.
class AtspiQuery final {
public:
    explicit AtspiQuery(AtspiRequest request);
    void start();
    [[nodiscard]] bool isFinished() const { return m_finished; }
    [[nodiscard]] const AtspiAnswer& answer() const { return m_answer; }

private:
    void takeAnswer();

    AtspiRequest m_request;
    QProcess m_probe;
    AtspiAnswer m_answer;
    bool m_finished = false;
};

AtspiQuery::AtspiQuery(AtspiRequest request)
    : m_request(std::move(request)) {
    QObject::connect(&m_probe, &QProcess::finished, &m_probe, [this] { takeAnswer(); });
    // A process that fails to start never emits finished, so that case is taken here. Other errors
    // are passed over: a crash, for one, is followed by finished, and the answer would be taken
    // twice.
    QObject::connect(&m_probe, &QProcess::errorOccurred, &m_probe,
                     [this](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart)
                             takeAnswer();
                     });
}

void AtspiQuery::start() {
    m_finished = false;
    m_answer = {};
    m_probe.start(QStringLiteral(GLCDTERM_ATSPI_PYTHON), probeArguments(m_request));
}

void AtspiQuery::takeAnswer() {
    QJsonParseError parse{};
    const QJsonDocument document = QJsonDocument::fromJson(m_probe.readAllStandardOutput(), &parse);
    const QJsonObject object = document.object();
    // The failed start is tested first because it leaves no output, which would otherwise be
    // reported as a JSON error.
    if (m_probe.error() == QProcess::FailedToStart)
        m_answer.error = QStringLiteral("the probe did not start: ") + m_probe.errorString();
    else if (parse.error != QJsonParseError::NoError)
        m_answer.error = QStringLiteral("the probe said no JSON: ")
                         + QString::fromLocal8Bit(m_probe.readAllStandardError());
    else if (object.contains(u"error"))
        m_answer.error = object[u"error"].toString();
    else
        m_answer.object = object;
    m_finished = true;
}

} // namespace

QStringList AtspiAnswer::states() const { return strings(object[u"states"]); }

QStringList AtspiAnswer::labels() const { return strings(object[u"labelledBy"]); }

// Missing keys read as 0, so an object without "extents" gives a rectangle of no width and height.
QRect AtspiAnswer::extents() const {
    const QJsonObject box = object[u"extents"].toObject();
    return {box[u"x"].toInt(), box[u"y"].toInt(), box[u"width"].toInt(), box[u"height"].toInt()};
}

AtspiAnswer askAtspi(const AtspiRequest& request) {
    AtspiQuery query(request);
    query.start();
    // With the default wait of 10 seconds this gives up after 30, so the probe can still report by
    // itself that it found nothing.
    if (!runUntil([&] { return query.isFinished(); },
                  std::chrono::seconds(request.waitSeconds) + answerMargin))
        return {{}, QStringLiteral("the probe did not answer in time")};
    return query.answer();
}

QList<QJsonObject> controlsBelow(const QJsonObject& object, const QStringList& roles) {
    QList<QJsonObject> controls;
    for (const QJsonValue& value : object[u"children"].toArray()) {
        const QJsonObject child = value.toObject();
        // A child of another role is not added but still searched: a button inside a panel is
        // found when only buttons are asked for.
        if (roles.contains(child[u"role"].toString()))
            controls.append(child);
        controls.append(controlsBelow(child, roles));
    }
    return controls;
}

QStringList unnamedRoles(const QList<QJsonObject>& controls) {
    QStringList unnamed;
    // A name of nothing but blanks counts as none. A role is listed once for each such control, so
    // repeats show how many there are.
    for (const QJsonObject& control : controls)
        if (control[u"name"].toString().trimmed().isEmpty())
            unnamed << control[u"role"].toString();
    return unnamed;
}

AtspiListener::AtspiListener(QLatin1StringView eventType)
    : m_eventType(eventType)
    , m_probe(std::make_unique<QProcess>()) {}

AtspiListener::~AtspiListener() = default;

bool AtspiListener::start() {
    m_probe->start(QStringLiteral(GLCDTERM_ATSPI_PYTHON),
                   {QStringLiteral(GLCDTERM_ATSPI_PROBE), QStringLiteral("--listen"), m_eventType});
    // Stops waiting on an early exit too; the comparison then fails unless the ready line was
    // written. Reading that line here also keeps it out of the JSON that heard() parses.
    return runUntil(
               [&] { return m_probe->canReadLine() || m_probe->state() == QProcess::NotRunning; },
               answerMargin)
           && m_probe->readLine().trimmed() == "listening";
}

QList<QJsonObject> AtspiListener::heard() {
    m_probe->closeWriteChannel();
    // The output is read after the process has ended, so the JSON is whole. A timeout gives an
    // empty list, the same as no events.
    if (!runUntil([&] { return m_probe->state() == QProcess::NotRunning; }, answerMargin))
        return {};
    QList<QJsonObject> events;
    const QJsonObject answer = QJsonDocument::fromJson(m_probe->readAllStandardOutput()).object();
    for (const QJsonValue& event : answer[u"events"].toArray())
        events.append(event.toObject());
    return events;
}

qint64 AtspiListener::processId() const { return m_probe->processId(); }
