<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en">
<context>
    <name>tessel::KBrowserErrorWidget</name>
    <message>
        <source>Load Failed</source>
        <translation>Laden fehlgeschlagen</translation>
    </message>
    <message>
        <source>ReLoad</source>
        <translation>Neu laden</translation>
    </message>
</context>
<context>
    <name>tessel::KBrowserLoadingWidget</name>
    <message>
        <source>Loading</source>
        <translation>Wird geladen</translation>
    </message>
</context>
<context>
    <name>tessel::KTaskPaneCommand</name>
    <message>
        <source>MiniProgram</source>
        <translation>Miniprogramm</translation>
    </message>
</context>
</TS>
