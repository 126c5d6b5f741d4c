// sx's command line: the input's lines are the arguments after the program name.

#include "FuzzSupport.h"

#include "SxOptions.h"

#include <QStringList>

// The parser's help text needs the application object, as sx has.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QStringList arguments = fuzzsupport::textOf(data, size).split(QLatin1Char('\n'));
    arguments.prepend(QStringLiteral("sx"));
    QString message;
    bool helpAsked = false;
    const std::optional<SxOptions> options = SxOptions::parse(arguments, &message, &helpAsked);
    fuzzsupport::require(options.has_value() || !message.isEmpty(),
                         "a refused command line says why");
    return 0;
}
