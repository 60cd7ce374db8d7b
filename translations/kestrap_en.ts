<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>ConnectedScreen</name>
    <message numerus="yes">
        <source>Retrying automatically in %ns</source>
        <translation>
            <numerusform>Retrying automatically in %ns</numerusform>
            <numerusform>Retrying automatically in %ns</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Updater</name>
    <message numerus="yes">
        <source>The download stalled: nothing arrived for %n seconds</source>
        <translation>
            <numerusform>The download stalled: nothing arrived for %n second</numerusform>
            <numerusform>The download stalled: nothing arrived for %n seconds</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The download took longer than %n seconds</source>
        <translation>
            <numerusform>The download took longer than %n second</numerusform>
            <numerusform>The download took longer than %n seconds</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The download took longer than %n minutes</source>
        <translation>
            <numerusform>The download took longer than %n minute</numerusform>
            <numerusform>The download took longer than %n minutes</numerusform>
        </translation>
    </message>
</context>
</TS>
