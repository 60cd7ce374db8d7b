<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>TrayController</name>
    <message>
        <source>Quit %1</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Open Dashboard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start at login</source>
        <translation type="vanished">Beim Anmelden starten</translation>
    </message>
</context>
<context>
    <name>Updater</name>
    <message numerus="yes">
        <source>The download took longer than %n minutes</source>
        <translation>
            <numerusform>Der Download dauerte länger als eine Minute</numerusform>
            <numerusform>Der Download dauerte länger als %n Minuten</numerusform>
        </translation>
    </message>
</context>
</TS>
