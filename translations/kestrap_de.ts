<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>Autostart</name>
    <message>
        <source>Starts %1 in the tray when you log in</source>
        <translation>Startet %1 beim Anmelden im Infobereich</translation>
    </message>
</context>
<context>
    <name>ChatListener</name>
    <message>
        <source>Connecting to your command channel...</source>
        <translation>Verbindung zu Ihrem Befehlskanal wird hergestellt …</translation>
    </message>
    <message>
        <source>Command channel disconnected</source>
        <translation>Befehlskanal getrennt</translation>
    </message>
    <message>
        <source>Command channel connection error</source>
        <translation>Verbindungsfehler im Befehlskanal</translation>
    </message>
    <message>
        <source>Listening to #%1 commands</source>
        <translation>Befehle von #%1 werden empfangen</translation>
    </message>
</context>
<context>
    <name>CloudApi</name>
    <message>
        <source>Invalid URL</source>
        <translation>Ungültige URL</translation>
    </message>
    <message>
        <source>The Kestrap service did not answer in time</source>
        <translation>Der Kestrap-Dienst hat nicht rechtzeitig geantwortet</translation>
    </message>
</context>
<context>
    <name>CommandDispatcher</name>
    <message>
        <source>Your relay&apos;s address changed</source>
        <translation>Die Adresse Ihres Relays hat sich geändert</translation>
    </message>
    <message>
        <source>Start stream requested</source>
        <translation>Stream-Start angefordert</translation>
    </message>
    <message>
        <source>Stream started</source>
        <translation>Stream gestartet</translation>
    </message>
    <message>
        <source>OBS Error starting stream</source>
        <translation>OBS-Fehler beim Starten des Streams</translation>
    </message>
    <message>
        <source>Stop stream requested</source>
        <translation>Stream-Ende angefordert</translation>
    </message>
    <message>
        <source>Stream stopped</source>
        <translation>Stream beendet</translation>
    </message>
    <message>
        <source>OBS Error stopping stream</source>
        <translation>OBS-Fehler beim Beenden des Streams</translation>
    </message>
    <message>
        <source>Scene switch requested: %1</source>
        <translation>Szenenwechsel angefordert: %1</translation>
    </message>
    <message>
        <source>Scene changed to %1</source>
        <translation>Zu Szene %1 gewechselt</translation>
    </message>
    <message>
        <source>Scene &quot;%1&quot; was not found. Available: %2</source>
        <translation>Szene „%1“ wurde nicht gefunden. Verfügbar: %2</translation>
    </message>
    <message>
        <source>OBS Error switching to %1: %2</source>
        <translation>OBS-Fehler beim Wechsel zu %1: %2</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Launch OBS requested</source>
        <translation>OBS-Start angefordert</translation>
    </message>
    <message>
        <source>OBS launch started</source>
        <translation>OBS wird gestartet</translation>
    </message>
    <message>
        <source>Error launching OBS: %1</source>
        <translation>Fehler beim Starten von OBS: %1</translation>
    </message>
    <message>
        <source>Shutdown requested from your stream controls</source>
        <translation>Herunterfahren über Ihre Stream-Steuerung angefordert</translation>
    </message>
    <message>
        <source>Error shutting down: %1</source>
        <translation>Fehler beim Herunterfahren: %1</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>unknown option &apos;%1&apos;</source>
        <translation>unbekannte Option „%1“</translation>
    </message>
    <message>
        <source>option &apos;%1&apos; needs a value</source>
        <translation>Option „%1“ benötigt einen Wert</translation>
    </message>
    <message>
        <source>unexpected argument &apos;%1&apos;</source>
        <translation>unerwartetes Argument „%1“</translation>
    </message>
    <message>
        <source>Usage: %1 [--hidden]
%2 links OBS Studio on this computer with your Kestrap account.

Options:
  --hidden   start in the tray without showing the window
  --help     show this help and exit
  --version  show the version and exit

Starting it while it already runs brings the running window forward.
</source>
        <translation>Aufruf: %1 [--hidden]
%2 verbindet OBS Studio auf diesem Computer mit Ihrem Kestrap-Konto.

Optionen:
  --hidden   im Infobereich starten, ohne das Fenster anzuzeigen
  --help     diese Hilfe anzeigen und beenden
  --version  die Version anzeigen und beenden

Ein erneuter Start, während das Programm läuft, holt das laufende Fenster nach vorne.
</translation>
    </message>
    <message>
        <source>%1: %2 (see --help)</source>
        <translation>%1: %2 (siehe --help)</translation>
    </message>
</context>
<context>
    <name>ConnectedScreen</name>
    <message>
        <source>Forget this computer&apos;s setup? The saved OBS password and the link to #%1 are deleted, and remote commands stop. This cannot be undone.</source>
        <translation>Einrichtung dieses Computers löschen? Das gespeicherte OBS-Passwort und die Verknüpfung mit #%1 werden gelöscht, und Fernbefehle werden beendet. Dies kann nicht rückgängig gemacht werden.</translation>
    </message>
    <message>
        <source>Forget this computer&apos;s setup? The saved OBS password and the account link are deleted, and remote commands stop. This cannot be undone.</source>
        <translation>Einrichtung dieses Computers löschen? Das gespeicherte OBS-Passwort und die Kontoverknüpfung werden gelöscht, und Fernbefehle werden beendet. Dies kann nicht rückgängig gemacht werden.</translation>
    </message>
    <message>
        <source>Unlink #%1? Remote commands stop until you pair again.</source>
        <translation>Verknüpfung mit #%1 aufheben? Fernbefehle sind bis zur erneuten Kopplung deaktiviert.</translation>
    </message>
    <message>
        <source>Unlink this chat profile? Remote commands stop until you pair again.</source>
        <translation>Verknüpfung mit diesem Chat-Profil aufheben? Fernbefehle sind bis zur erneuten Kopplung deaktiviert.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Forget</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Unlink</source>
        <translation>Trennen</translation>
    </message>
    <message>
        <source>Ready for your stream</source>
        <translation>Bereit für Ihren Stream</translation>
    </message>
    <message>
        <source>Waiting for OBS</source>
        <translation>Warten auf OBS</translation>
    </message>
    <message>
        <source>Kestrap Link is connected to OBS and listening for approved stream controls. You can minimize this window.</source>
        <translation>Kestrap Link ist mit OBS verbunden und wartet auf freigegebene Stream-Steuerbefehle. Sie können dieses Fenster minimieren.</translation>
    </message>
    <message>
        <source>Your chat profile is linked. Open OBS Studio and Kestrap Link will connect automatically — no setup needed.</source>
        <translation>Ihr Chat-Profil ist verknüpft. Öffnen Sie OBS Studio, und Kestrap Link verbindet sich automatisch – keine Einrichtung nötig.</translation>
    </message>
    <message>
        <source>%1: %2, %3: %4</source>
        <translation>%1: %2, %3: %4</translation>
    </message>
    <message>
        <source>OBS Studio</source>
        <translation>OBS Studio</translation>
    </message>
    <message>
        <source>Authenticated</source>
        <translation>Authentifiziert</translation>
    </message>
    <message>
        <source>Not connected</source>
        <translation>Nicht verbunden</translation>
    </message>
    <message>
        <source>Chat profile</source>
        <translation>Chat-Profil</translation>
    </message>
    <message>
        <source>connected</source>
        <translation>verbunden</translation>
    </message>
    <message>
        <source>Looking for OBS…</source>
        <translation>Suche nach OBS …</translation>
    </message>
    <message numerus="yes">
        <source>Retrying automatically in %ns</source>
        <translation>
            <numerusform>Automatischer neuer Versuch in %n s</numerusform>
            <numerusform>Automatischer neuer Versuch in %n s</numerusform>
        </translation>
    </message>
    <message>
        <source>Open OBS to connect.</source>
        <translation>Öffnen Sie OBS, um die Verbindung herzustellen.</translation>
    </message>
    <message>
        <source>Connecting…</source>
        <translation>Verbinde …</translation>
    </message>
    <message>
        <source>Retry now</source>
        <translation>Jetzt verbinden</translation>
    </message>
    <message>
        <source>Controlling #%1 on %2</source>
        <translation>Steuerung von #%1 auf %2</translation>
    </message>
    <message>
        <source>Streaming from another %1 profile? Switch chat/profile and enter that profile&apos;s setup code.</source>
        <translation>Streamen Sie von einem anderen %1-Profil? Wählen Sie „Profil wechseln“ und geben Sie den Einrichtungscode dieses Profils ein.</translation>
    </message>
    <message>
        <source>Switch chat/profile</source>
        <translation>Profil wechseln</translation>
    </message>
    <message>
        <source>Forget setup</source>
        <translation>Einrichtung löschen</translation>
    </message>
    <message>
        <source>Disconnect OBS + chat</source>
        <translation>OBS + Chat trennen</translation>
    </message>
    <message>
        <source>Activity log</source>
        <translation>Aktivitätsprotokoll</translation>
    </message>
    <message>
        <source>Automatically scroll to the newest log entry</source>
        <translation>Automatisch zum neuesten Protokolleintrag scrollen</translation>
    </message>
    <message>
        <source>Auto-scroll: On</source>
        <translation>Auto-Scroll: An</translation>
    </message>
    <message>
        <source>Auto-scroll: Off</source>
        <translation>Auto-Scroll: Aus</translation>
    </message>
</context>
<context>
    <name>LinkController</name>
    <message>
        <source>OBS&apos;s WebSocket password has changed. Enter the new one from Tools &gt; WebSocket Server Settings; your Kestrap account stays linked.</source>
        <translation>Das WebSocket-Passwort von OBS wurde geändert. Geben Sie das neue aus Werkzeuge &gt; obs-websocket-Einstellungen ein; Ihr Kestrap-Konto bleibt verknüpft.</translation>
    </message>
    <message>
        <source>OBS&apos;s WebSocket server is turned off. In OBS, open Tools &gt; WebSocket Server Settings and tick Enable WebSocket server.</source>
        <translation>Der WebSocket-Server von OBS ist ausgeschaltet. Öffnen Sie in OBS Werkzeuge &gt; obs-websocket-Einstellungen und setzen Sie den Haken bei WebSocket-Server aktivieren.</translation>
    </message>
    <message>
        <source>OBS Error: Could not connect on port %1</source>
        <translation>OBS-Fehler: Keine Verbindung über Port %1 möglich</translation>
    </message>
    <message>
        <source>No browser could be opened for %1</source>
        <translation>Für %1 konnte kein Browser geöffnet werden</translation>
    </message>
    <message>
        <source>Open the address by hand in a browser to approve this computer, or cancel and use a setup code instead.</source>
        <translation>Öffnen Sie die Adresse manuell in einem Browser, um diesen Computer zu bestätigen, oder brechen Sie ab und verwenden Sie stattdessen einen Einrichtungscode.</translation>
    </message>
    <message>
        <source>Connected to OBS Studio</source>
        <translation>Mit OBS Studio verbunden</translation>
    </message>
    <message>
        <source>Could not verify the chat/profile link yet. Retrying in the background.</source>
        <translation>Die Chat-/Profilverknüpfung konnte noch nicht bestätigt werden. Neuer Versuch im Hintergrund.</translation>
    </message>
    <message>
        <source>OBS Connection lost unexpectedly! (Was streaming recently)</source>
        <translation>Verbindung zu OBS unerwartet verloren! (Es wurde kürzlich gestreamt)</translation>
    </message>
    <message>
        <source>This Link session is no longer active. Enter a new setup code.</source>
        <translation>Diese Link-Sitzung ist nicht mehr aktiv. Geben Sie einen neuen Einrichtungscode ein.</translation>
    </message>
    <message>
        <source>This app is connected to OBS, but the chat/profile link has expired or was replaced. Enter a new setup code to choose the right stream profile.</source>
        <translation>Diese App ist mit OBS verbunden, aber die Chat-/Profilverknüpfung ist abgelaufen oder wurde ersetzt. Geben Sie einen neuen Einrichtungscode ein, um das richtige Stream-Profil zu wählen.</translation>
    </message>
    <message>
        <source>Restoring previous session...</source>
        <translation>Vorherige Sitzung wird wiederhergestellt …</translation>
    </message>
    <message>
        <source>Waiting for OBS — open it and I&apos;ll connect automatically.</source>
        <translation>Warten auf OBS – öffnen Sie es, dann verbinde ich mich automatisch.</translation>
    </message>
    <message>
        <source>Restored link to #%1</source>
        <translation>Verknüpfung mit #%1 wiederhergestellt</translation>
    </message>
    <message>
        <source>Connecting to OBS Studio on this computer...</source>
        <translation>Verbindung zu OBS Studio auf diesem Computer wird hergestellt …</translation>
    </message>
    <message>
        <source>OBS Error: %1</source>
        <translation>OBS-Fehler: %1</translation>
    </message>
    <message>
        <source>OBS Connection failed</source>
        <translation>Verbindung zu OBS fehlgeschlagen</translation>
    </message>
    <message>
        <source>Resumed link to #%1</source>
        <translation>Verknüpfung mit #%1 fortgesetzt</translation>
    </message>
    <message>
        <source>Could not save this setup: %1</source>
        <translation>Diese Einrichtung konnte nicht gespeichert werden: %1</translation>
    </message>
    <message>
        <source>Waiting for you to approve in the browser...</source>
        <translation>Warten auf Ihre Bestätigung im Browser …</translation>
    </message>
    <message>
        <source>Can&apos;t finish setup — OBS is not connected.</source>
        <translation>Einrichtung nicht möglich – OBS ist nicht verbunden.</translation>
    </message>
    <message>
        <source>OBS is not connected. Connect OBS first, then sign in.</source>
        <translation>OBS ist nicht verbunden. Verbinden Sie zuerst OBS und melden Sie sich dann an.</translation>
    </message>
    <message>
        <source>Starting sign-in...</source>
        <translation>Anmeldung wird gestartet …</translation>
    </message>
    <message>
        <source>Sign-in cancelled.</source>
        <translation>Anmeldung abgebrochen.</translation>
    </message>
    <message>
        <source>Connected to #%1</source>
        <translation>Verbunden mit #%1</translation>
    </message>
    <message>
        <source>Sign-in failed</source>
        <translation>Anmeldung fehlgeschlagen</translation>
    </message>
    <message>
        <source>Please enter a pairing code</source>
        <translation>Bitte geben Sie einen Einrichtungscode ein</translation>
    </message>
    <message>
        <source>OBS is not connected. Connect OBS first, then enter your setup code.</source>
        <translation>OBS ist nicht verbunden. Verbinden Sie zuerst OBS und geben Sie dann Ihren Einrichtungscode ein.</translation>
    </message>
    <message>
        <source>Checking setup code %1...</source>
        <translation>Einrichtungscode %1 wird geprüft …</translation>
    </message>
    <message>
        <source>Paired with #%1</source>
        <translation>Gekoppelt mit #%1</translation>
    </message>
    <message>
        <source>Failed to validate pairing code</source>
        <translation>Einrichtungscode konnte nicht geprüft werden</translation>
    </message>
    <message>
        <source>Pairing failed</source>
        <translation>Kopplung fehlgeschlagen</translation>
    </message>
    <message>
        <source>Ready to pair with a different chat/profile.</source>
        <translation>Bereit zur Kopplung mit einem anderen Chat/Profil.</translation>
    </message>
    <message>
        <source>OBS is still connected. Enter the setup code from the dashboard profile you want this app to control.</source>
        <translation>OBS ist weiterhin verbunden. Geben Sie den Einrichtungscode des Dashboard-Profils ein, das diese App steuern soll.</translation>
    </message>
</context>
<context>
    <name>LoadingScreen</name>
    <message>
        <source>Restoring session...</source>
        <translation>Sitzung wird wiederhergestellt …</translation>
    </message>
    <message>
        <source>Reconnecting to OBS and your command channel.</source>
        <translation>Verbindung zu OBS und Ihrem Befehlskanal wird wiederhergestellt.</translation>
    </message>
</context>
<context>
    <name>LogBox</name>
    <message>
        <source>Activity log</source>
        <translation>Aktivitätsprotokoll</translation>
    </message>
    <message>
        <source>Waiting for stream controls...</source>
        <translation>Warten auf Stream-Steuerbefehle …</translation>
    </message>
</context>
<context>
    <name>MacMenuBar</name>
    <message>
        <source>About %1</source>
        <translation>Über %1</translation>
    </message>
    <message>
        <source>Start at login</source>
        <translation>Bei Anmeldung starten</translation>
    </message>
    <message>
        <source>Quit %1</source>
        <translation>%1 beenden</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Ablage</translation>
    </message>
    <message>
        <source>Close Window</source>
        <translation>Fenster schließen</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Widerrufen</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Ausschneiden</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Einsetzen</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Alles auswählen</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>Fenster</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Im Dock ablegen</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoomen</translation>
    </message>
    <message>
        <source>Bring All to Front</source>
        <translation>Alle nach vorne bringen</translation>
    </message>
    <message>
        <source>%1
Version %2</source>
        <translation>%1
Version %2</translation>
    </message>
</context>
<context>
    <name>Main</name>
    <message>
        <source>Kestrap</source>
        <translation>Kestrap</translation>
    </message>
    <message>
        <source>Kestrap Link</source>
        <translation>Kestrap Link</translation>
    </message>
    <message>
        <source>v%1</source>
        <translation>v%1</translation>
    </message>
    <message>
        <source>Setup progress</source>
        <translation>Einrichtungsfortschritt</translation>
    </message>
    <message>
        <source>Open chat settings</source>
        <translation>Chat-Einstellungen öffnen</translation>
    </message>
</context>
<context>
    <name>Notifier</name>
    <message>
        <source>OBS was lost during your stream</source>
        <translation>Verbindung zu OBS während Ihres Streams verloren</translation>
    </message>
    <message>
        <source>Kestrap Link sent a crash alert.</source>
        <translation>Kestrap Link hat eine Absturzmeldung gesendet.</translation>
    </message>
    <message>
        <source>The link has ended</source>
        <translation>Die Verknüpfung wurde beendet</translation>
    </message>
    <message>
        <source>Remote controls no longer reach OBS. Open Kestrap Link to link this computer again.</source>
        <translation>Fernsteuerbefehle erreichen OBS nicht mehr. Öffnen Sie Kestrap Link, um diesen Computer erneut zu verknüpfen.</translation>
    </message>
</context>
<context>
    <name>ObsClient</name>
    <message>
        <source>Not connected</source>
        <translation>Nicht verbunden</translation>
    </message>
    <message>
        <source>Socket not identified</source>
        <translation>Verbindung nicht identifiziert</translation>
    </message>
    <message>
        <source>Server sent no subprotocol</source>
        <translation>Der Server hat kein Subprotokoll gesendet</translation>
    </message>
    <message>
        <source>Server sent an invalid subprotocol</source>
        <translation>Der Server hat ein ungültiges Subprotokoll gesendet</translation>
    </message>
    <message>
        <source>OBS did not answer in time</source>
        <translation>OBS hat nicht rechtzeitig geantwortet</translation>
    </message>
</context>
<context>
    <name>ObsScreen</name>
    <message>
        <source>Connect OBS Studio</source>
        <translation>OBS Studio verbinden</translation>
    </message>
    <message>
        <source>Let Kestrap Link switch scenes and recover your stream from this computer.</source>
        <translation>Erlauben Sie Kestrap Link, auf diesem Computer Szenen zu wechseln und Ihren Stream wiederherzustellen.</translation>
    </message>
    <message>
        <source>Hide setup steps</source>
        <translation>Einrichtungsschritte ausblenden</translation>
    </message>
    <message>
        <source>Show setup steps</source>
        <translation>Einrichtungsschritte anzeigen</translation>
    </message>
    <message>
        <source>Setup steps</source>
        <translation>Einrichtungsschritte</translation>
    </message>
    <message>
        <source>Open OBS Studio on this PC</source>
        <translation>Öffnen Sie OBS Studio auf diesem PC</translation>
    </message>
    <message>
        <source>Click &lt;b&gt;Tools&lt;/b&gt; &amp;gt; &lt;b&gt;WebSocket Server Settings&lt;/b&gt;</source>
        <translation>Klicken Sie auf &lt;b&gt;Werkzeuge&lt;/b&gt; &amp;gt; &lt;b&gt;obs-websocket-Einstellungen&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Check &lt;b&gt;&quot;Enable WebSocket server&quot;&lt;/b&gt;</source>
        <translation>Setzen Sie den Haken bei &lt;b&gt;„WebSocket-Server aktivieren“&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Ensure the Server Port is </source>
        <translation>Der Serverport muss lauten: </translation>
    </message>
    <message>
        <source>If &lt;b&gt;&quot;Enable Authentication&quot;&lt;/b&gt; is checked, paste the password below.</source>
        <translation>Wenn &lt;b&gt;„Authentifizierung aktivieren“&lt;/b&gt; angehakt ist, fügen Sie das Passwort unten ein.</translation>
    </message>
    <message>
        <source>OBS password</source>
        <translation>OBS-Passwort</translation>
    </message>
    <message>
        <source>Leave blank if none</source>
        <translation>Leer lassen, falls keines</translation>
    </message>
    <message>
        <source>Found in OBS&apos;s settings on this computer</source>
        <translation>In den OBS-Einstellungen auf diesem Computer gefunden</translation>
    </message>
    <message>
        <source>Connect OBS</source>
        <translation>OBS verbinden</translation>
    </message>
</context>
<context>
    <name>OsActions</name>
    <message>
        <source>OBS Studio was found neither as obs on the search path nor as the Flatpak %1: %2</source>
        <translation>OBS Studio wurde weder als obs im Suchpfad noch als Flatpak %1 gefunden: %2</translation>
    </message>
</context>
<context>
    <name>Pairing</name>
    <message>
        <source>That sign-in expired. Click Sign in to try again.</source>
        <translation>Diese Anmeldung ist abgelaufen. Klicken Sie auf „Mit Kestrap anmelden“, um es erneut zu versuchen.</translation>
    </message>
    <message>
        <source>The service sent an incomplete link. Try again.</source>
        <translation>Der Dienst hat eine unvollständige Verknüpfung gesendet. Versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>Could not start sign-in. Try again.</source>
        <translation>Anmeldung konnte nicht gestartet werden. Versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>Sign-in failed.</source>
        <translation>Anmeldung fehlgeschlagen.</translation>
    </message>
    <message>
        <source>Invalid or expired pairing code</source>
        <translation>Ungültiger oder abgelaufener Einrichtungscode</translation>
    </message>
</context>
<context>
    <name>PairingScreen</name>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Copy the approval page&apos;s address</source>
        <translation>Adresse der Bestätigungsseite kopieren</translation>
    </message>
    <message>
        <source>Connect your account</source>
        <translation>Konto verbinden</translation>
    </message>
    <message>
        <source>Sign in with your Kestrap account to let this computer respond to your stream controls. Your browser opens for approval.</source>
        <translation>Melden Sie sich mit Ihrem Kestrap-Konto an, damit dieser Computer auf Ihre Stream-Steuerung reagiert. Zur Bestätigung öffnet sich Ihr Browser.</translation>
    </message>
    <message>
        <source>Waiting for approval in your browser.</source>
        <translation>Warten auf Bestätigung in Ihrem Browser.</translation>
    </message>
    <message>
        <source>Waiting for approval in your browser — confirm the code &lt;b&gt;%1&lt;/b&gt; matches.</source>
        <translation>Warten auf Bestätigung in Ihrem Browser – prüfen Sie, ob der Code &lt;b&gt;%1&lt;/b&gt; übereinstimmt.</translation>
    </message>
    <message>
        <source>Waiting for approval in your browser — confirm the code %1 matches.</source>
        <translation>Warten auf Bestätigung in Ihrem Browser – prüfen Sie, ob der Code %1 übereinstimmt.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Sign in with Kestrap</source>
        <translation>Mit Kestrap anmelden</translation>
    </message>
    <message>
        <source>Hide setup code option</source>
        <translation>Einrichtungscode ausblenden</translation>
    </message>
    <message>
        <source>Use a setup code instead</source>
        <translation>Stattdessen Einrichtungscode verwenden</translation>
    </message>
    <message>
        <source>Setup code</source>
        <translation>Einrichtungscode</translation>
    </message>
    <message>
        <source>e.g. 192847</source>
        <translation>z. B. 192847</translation>
    </message>
    <message>
        <source>Finish setup</source>
        <translation>Einrichtung abschließen</translation>
    </message>
</context>
<context>
    <name>RawGet</name>
    <message>
        <source>The Kestrap service sent an answer that could not be read</source>
        <translation>Der Kestrap-Dienst hat eine unlesbare Antwort gesendet</translation>
    </message>
    <message>
        <source>The connection closed before the whole answer arrived</source>
        <translation>Die Verbindung wurde vor dem Ende der Antwort geschlossen</translation>
    </message>
    <message>
        <source>The Kestrap service sent an answer that is too large</source>
        <translation>Der Kestrap-Dienst hat eine zu große Antwort gesendet</translation>
    </message>
    <message>
        <source>Insecure redirect</source>
        <translation>Unsichere Weiterleitung</translation>
    </message>
    <message>
        <source>Too many redirects</source>
        <translation>Zu viele Weiterleitungen</translation>
    </message>
    <message>
        <source>Operation canceled</source>
        <translation>Vorgang abgebrochen</translation>
    </message>
</context>
<context>
    <name>RelayCard</name>
    <message>
        <source>“%1” was removed in OBS</source>
        <translation>„%1“ wurde in OBS entfernt</translation>
    </message>
    <message>
        <source>Relay address updated in OBS</source>
        <translation>Relay-Adresse in OBS aktualisiert</translation>
    </message>
    <message>
        <source>OBS didn&apos;t accept the change. Check OBS and try again.</source>
        <translation>OBS hat die Änderung nicht übernommen. Prüfen Sie OBS und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>Checking your relay…</source>
        <translation>Ihr Relay wird geprüft …</translation>
    </message>
    <message>
        <source>This account has no relay. With a relay, Kestrap Link adds it to OBS for you and keeps it working when the relay changes.</source>
        <translation>Dieses Konto hat kein Relay. Mit einem Relay fügt Kestrap Link es für Sie in OBS hinzu und hält es funktionsfähig, wenn sich das Relay ändert.</translation>
    </message>
    <message>
        <source>Your relay isn&apos;t ready yet (it&apos;s starting or moving). Link checks again in a minute.</source>
        <translation>Ihr Relay ist noch nicht bereit (es startet oder zieht um). Link prüft in einer Minute erneut.</translation>
    </message>
    <message>
        <source>Couldn&apos;t load your relay right now.</source>
        <translation>Ihr Relay konnte gerade nicht geladen werden.</translation>
    </message>
    <message>
        <source>In OBS as “%1”. Link keeps its address up to date.</source>
        <translation>In OBS als „%1“. Link hält die Adresse aktuell.</translation>
    </message>
    <message>
        <source>Add your relay to OBS as a Media Source, fitted to the canvas.</source>
        <translation>Fügen Sie Ihr Relay als Medienquelle in OBS hinzu, an die Leinwand angepasst.</translation>
    </message>
    <message>
        <source>Your relay is already in OBS as “%1”. Let Link keep its address up to date? Your own settings stay as they are.</source>
        <translation>Ihr Relay ist bereits als „%1“ in OBS. Soll Link die Adresse aktuell halten? Ihre eigenen Einstellungen bleiben erhalten.</translation>
    </message>
    <message>
        <source>“%1” points at a different address than your relay. Updating it briefly cuts the picture from this source.</source>
        <translation>„%1“ verweist auf eine andere Adresse als Ihr Relay. Beim Aktualisieren fällt das Bild dieser Quelle kurz aus.</translation>
    </message>
    <message>
        <source>“%1” needs your relay&apos;s current address, and it&apos;s showing video right now. Updating it briefly cuts the picture from this source.</source>
        <translation>„%1“ benötigt die aktuelle Adresse Ihres Relays und zeigt gerade Video. Beim Aktualisieren fällt das Bild dieser Quelle kurz aus.</translation>
    </message>
    <message>
        <source>See plans</source>
        <translation>Tarife ansehen</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Erneut versuchen</translation>
    </message>
    <message>
        <source>Adding…</source>
        <translation>Wird hinzugefügt …</translation>
    </message>
    <message>
        <source>Add my relay to OBS</source>
        <translation>Mein Relay zu OBS hinzufügen</translation>
    </message>
    <message>
        <source>Keep it up to date</source>
        <translation>Aktuell halten</translation>
    </message>
    <message>
        <source>Updating…</source>
        <translation>Wird aktualisiert …</translation>
    </message>
    <message>
        <source>Update now</source>
        <translation>Jetzt aktualisieren</translation>
    </message>
    <message>
        <source>Added &quot;%1&quot; to scene %2</source>
        <translation>„%1“ zur Szene %2 hinzugefügt</translation>
    </message>
    <message>
        <source>Link now keeps &quot;%1&quot; up to date</source>
        <translation>Link hält „%1“ jetzt aktuell</translation>
    </message>
    <message>
        <source>Relay in OBS</source>
        <translation>Relay in OBS</translation>
    </message>
    <message>
        <source>Scene</source>
        <translation>Szene</translation>
    </message>
</context>
<context>
    <name>SessionStore</name>
    <message>
        <source>the application-data folder cannot be determined</source>
        <translation>der Ordner für Anwendungsdaten kann nicht ermittelt werden</translation>
    </message>
</context>
<context>
    <name>Shell</name>
    <message>
        <source>the URL opener accepts only mailto, tel, http and https URLs: %1</source>
        <translation>es können nur mailto-, tel-, http- und https-Adressen geöffnet werden: %1</translation>
    </message>
    <message>
        <source>the URL opener needs a host in an http or https URL: %1</source>
        <translation>eine http- oder https-Adresse braucht einen Host: %1</translation>
    </message>
    <message>
        <source>the URL could not be opened: %1</source>
        <translation>die Adresse konnte nicht geöffnet werden: %1</translation>
    </message>
</context>
<context>
    <name>StatusCard</name>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
</context>
<context>
    <name>TrayController</name>
    <message>
        <source>Quit %1</source>
        <translation>%1 beenden</translation>
    </message>
    <message>
        <source>Open Dashboard</source>
        <extracomment>Tray menu item that shows this program&apos;s window.</extracomment>
        <translation>Dashboard öffnen</translation>
    </message>
    <message>
        <source>Start at login</source>
        <translation>Bei Anmeldung starten</translation>
    </message>
</context>
<context>
    <name>UpdateBanner</name>
    <message>
        <source>Release notes: %1</source>
        <translation>Versionshinweise: %1</translation>
    </message>
    <message>
        <source>Update available: v%1</source>
        <translation>Update verfügbar: v%1</translation>
    </message>
    <message>
        <source>A new version is ready to install</source>
        <translation>Eine neue Version ist zur Installation bereit</translation>
    </message>
    <message>
        <source>Update Kestrap Link with the package manager you installed it with</source>
        <translation>Aktualisieren Sie Kestrap Link mit der Paketverwaltung, mit der Sie es installiert haben</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Updating restarts Kestrap Link and briefly disconnects OBS and chat. It reconnects automatically — best to update while you&apos;re not live.</source>
        <translation>Beim Aktualisieren startet Kestrap Link neu und trennt kurz OBS und Chat. Die Verbindung wird automatisch wiederhergestellt – aktualisieren Sie am besten, wenn Sie nicht live sind.</translation>
    </message>
</context>
<context>
    <name>UpdateCheckLink</name>
    <message>
        <source>Kestrap Link is up to date.</source>
        <translation>Kestrap Link ist auf dem neuesten Stand.</translation>
    </message>
    <message>
        <source>Could not check for updates right now.</source>
        <translation>Die Suche nach Updates ist gerade nicht möglich.</translation>
    </message>
    <message>
        <source>Update available: v%1 — see the banner at the top.</source>
        <translation>Update verfügbar: v%1 – siehe Hinweis oben.</translation>
    </message>
    <message>
        <source>Checking for updates...</source>
        <translation>Suche nach Updates …</translation>
    </message>
    <message>
        <source>Check for updates</source>
        <translation>Nach Updates suchen</translation>
    </message>
</context>
<context>
    <name>Updater</name>
    <message>
        <source>Kestrap Link&apos;s folder also holds other files, so it cannot be replaced safely. Download the new version and unpack it into a folder of its own.</source>
        <translation>Der Ordner von Kestrap Link enthält auch andere Dateien und kann daher nicht sicher ersetzt werden. Laden Sie die neue Version herunter und entpacken Sie sie in einen eigenen Ordner.</translation>
    </message>
    <message>
        <source>could not start %1</source>
        <translation>%1 konnte nicht gestartet werden</translation>
    </message>
    <message>
        <source>The update archive is damaged or incomplete</source>
        <translation>Das Update-Archiv ist beschädigt oder unvollständig</translation>
    </message>
    <message>
        <source>The update archive holds an unsafe entry &quot;%1&quot;: %2</source>
        <translation>Das Update-Archiv enthält einen unsicheren Eintrag „%1“: %2</translation>
    </message>
    <message>
        <source>The update archive holds &quot;%1&quot; twice</source>
        <translation>Das Update-Archiv enthält „%1“ doppelt</translation>
    </message>
    <message>
        <source>This copy of Kestrap Link was not installed from its portable archive, so it cannot replace itself. Update it the way you installed it (for example with your package manager).</source>
        <translation>Diese Kopie von Kestrap Link wurde nicht aus dem portablen Archiv installiert und kann sich daher nicht selbst ersetzen. Aktualisieren Sie sie so, wie Sie sie installiert haben (zum Beispiel mit Ihrer Paketverwaltung).</translation>
    </message>
    <message>
        <source>Failed to move the new app into place</source>
        <translation>Die neue App konnte nicht an ihren Platz verschoben werden</translation>
    </message>
    <message>
        <source>The application bundle has no CFBundleExecutable in its Info.plist</source>
        <translation>In der Info.plist des App-Pakets fehlt CFBundleExecutable</translation>
    </message>
    <message>
        <source>The update archive does not hold a complete Kestrap Link bundle</source>
        <translation>Das Update-Archiv enthält kein vollständiges Kestrap-Link-Paket</translation>
    </message>
    <message>
        <source>Invalid encoding in minisign data</source>
        <translation>Ungültige Kodierung in den minisign-Daten</translation>
    </message>
    <message>
        <source>This signature algorithm is not supported by this implementation</source>
        <translation>Dieser Signaturalgorithmus wird von dieser Implementierung nicht unterstützt</translation>
    </message>
    <message>
        <source>The signature was created with a different key than the one provided</source>
        <translation>Die Signatur wurde mit einem anderen als dem angegebenen Schlüssel erstellt</translation>
    </message>
    <message>
        <source>The signature verification failed</source>
        <translation>Die Überprüfung der Signatur ist fehlgeschlagen</translation>
    </message>
    <message numerus="yes">
        <source>The download stalled: nothing arrived for %n seconds</source>
        <translation>
            <numerusform>Der Download stockte: %n Sekunde lang kamen keine Daten an</numerusform>
            <numerusform>Der Download stockte: %n Sekunden lang kamen keine Daten an</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The download took longer than %n seconds</source>
        <translation>
            <numerusform>Der Download hat länger als %n Sekunde gedauert</numerusform>
            <numerusform>Der Download hat länger als %n Sekunden gedauert</numerusform>
        </translation>
    </message>
    <message>
        <source>Version %1 is not newer than the running version %2</source>
        <translation>Version %1 ist nicht neuer als die laufende Version %2</translation>
    </message>
    <message>
        <source>The download was cancelled</source>
        <translation>Der Download wurde abgebrochen</translation>
    </message>
    <message>
        <source>The update archive is larger than %1 bytes</source>
        <translation>Das Update-Archiv ist größer als %1 Byte</translation>
    </message>
    <message>
        <source>Download request failed with status: %1 %2</source>
        <translation>Download-Anfrage fehlgeschlagen mit Status: %1 %2</translation>
    </message>
    <message>
        <source>The signature does not name the version it signs</source>
        <translation>Die Signatur nennt nicht die Version, die sie signiert</translation>
    </message>
    <message>
        <source>The archive is signed as version %1, not the offered version %2</source>
        <translation>Das Archiv ist als Version %1 signiert, nicht als die angebotene Version %2</translation>
    </message>
    <message>
        <source>This program cannot restart itself</source>
        <translation>Dieses Programm kann sich nicht selbst neu starten</translation>
    </message>
    <message numerus="yes">
        <source>The download took longer than %n minutes</source>
        <translation>
            <numerusform>Der Download hat länger als %n Minute gedauert</numerusform>
            <numerusform>Der Download hat länger als %n Minuten gedauert</numerusform>
        </translation>
    </message>
    <message>
        <source>Update available: v%1</source>
        <translation>Update verfügbar: v%1</translation>
    </message>
    <message>
        <source>Kestrap Link is up to date.</source>
        <translation>Kestrap Link ist auf dem neuesten Stand.</translation>
    </message>
    <message>
        <source>Could not check for updates right now.</source>
        <translation>Die Suche nach Updates ist gerade nicht möglich.</translation>
    </message>
    <message>
        <source>No update to install right now.</source>
        <translation>Zurzeit ist kein Update zu installieren.</translation>
    </message>
    <message>
        <source>Update installed — restarting Kestrap Link...</source>
        <translation>Update installiert – Kestrap Link wird neu gestartet …</translation>
    </message>
    <message>
        <source>Update could not restart automatically: %1 Please quit and reopen Kestrap Link.</source>
        <translation>Das Update konnte nicht automatisch neu starten: %1 Bitte beenden Sie Kestrap Link und öffnen Sie es erneut.</translation>
    </message>
</context>
</TS>
