<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" sourcelanguage="en">
<context>
    <name>tessel::KBrowserErrorWidget</name>
    <message>
        <source>Load Failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ReLoad</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tessel::KBrowserLoadingWidget</name>
    <message>
        <source>Loading</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>tessel::KTaskPaneCommand</name>
    <message>
        <source>MiniProgram</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
