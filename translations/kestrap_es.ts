<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es" sourcelanguage="en">
<context>
    <name>Autostart</name>
    <message>
        <source>Starts %1 in the tray when you log in</source>
        <translation>Inicia %1 en la bandeja del sistema al iniciar sesión</translation>
    </message>
</context>
<context>
    <name>ChatListener</name>
    <message>
        <source>Connecting to your command channel...</source>
        <translation>Conectando con su canal de comandos...</translation>
    </message>
    <message>
        <source>Command channel disconnected</source>
        <translation>Canal de comandos desconectado</translation>
    </message>
    <message>
        <source>Command channel connection error</source>
        <translation>Error de conexión del canal de comandos</translation>
    </message>
    <message>
        <source>Listening to #%1 commands</source>
        <translation>Escuchando comandos de #%1</translation>
    </message>
</context>
<context>
    <name>CloudApi</name>
    <message>
        <source>Invalid URL</source>
        <translation>URL no válida</translation>
    </message>
    <message>
        <source>The Kestrap service did not answer in time</source>
        <translation>El servicio de Kestrap no respondió a tiempo</translation>
    </message>
</context>
<context>
    <name>CommandDispatcher</name>
    <message>
        <source>Your relay&apos;s address changed</source>
        <translation>La dirección de su relay ha cambiado</translation>
    </message>
    <message>
        <source>Start stream requested</source>
        <translation>Inicio de transmisión solicitado</translation>
    </message>
    <message>
        <source>Stream started</source>
        <translation>Transmisión iniciada</translation>
    </message>
    <message>
        <source>OBS Error starting stream</source>
        <translation>Error de OBS al iniciar la transmisión</translation>
    </message>
    <message>
        <source>Stop stream requested</source>
        <translation>Detención de transmisión solicitada</translation>
    </message>
    <message>
        <source>Stream stopped</source>
        <translation>Transmisión detenida</translation>
    </message>
    <message>
        <source>OBS Error stopping stream</source>
        <translation>Error de OBS al detener la transmisión</translation>
    </message>
    <message>
        <source>Scene switch requested: %1</source>
        <translation>Cambio de escena solicitado: %1</translation>
    </message>
    <message>
        <source>Scene changed to %1</source>
        <translation>Escena cambiada a %1</translation>
    </message>
    <message>
        <source>Scene &quot;%1&quot; was not found. Available: %2</source>
        <translation>No se encontró la escena «%1». Disponibles: %2</translation>
    </message>
    <message>
        <source>OBS Error switching to %1: %2</source>
        <translation>Error de OBS al cambiar a %1: %2</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Launch OBS requested</source>
        <translation>Inicio de OBS solicitado</translation>
    </message>
    <message>
        <source>OBS launch started</source>
        <translation>OBS se está iniciando</translation>
    </message>
    <message>
        <source>Error launching OBS: %1</source>
        <translation>Error al iniciar OBS: %1</translation>
    </message>
    <message>
        <source>Shutdown requested from your stream controls</source>
        <translation>Apagado solicitado desde sus controles de transmisión</translation>
    </message>
    <message>
        <source>Error shutting down: %1</source>
        <translation>Error al apagar: %1</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>unknown option &apos;%1&apos;</source>
        <translation>opción desconocida «%1»</translation>
    </message>
    <message>
        <source>option &apos;%1&apos; needs a value</source>
        <translation>la opción «%1» necesita un valor</translation>
    </message>
    <message>
        <source>unexpected argument &apos;%1&apos;</source>
        <translation>argumento inesperado «%1»</translation>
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
        <translation>Uso: %1 [--hidden]
%2 vincula OBS Studio de este equipo con su cuenta de Kestrap.

Opciones:
  --hidden   iniciar en la bandeja del sistema sin mostrar la ventana
  --help     mostrar esta ayuda y salir
  --version  mostrar la versión y salir

Si se inicia cuando ya está en ejecución, trae al frente la ventana abierta.
</translation>
    </message>
    <message>
        <source>%1: %2 (see --help)</source>
        <translation>%1: %2 (consulte --help)</translation>
    </message>
</context>
<context>
    <name>ConnectedScreen</name>
    <message>
        <source>Forget this computer&apos;s setup? The saved OBS password and the link to #%1 are deleted, and remote commands stop. This cannot be undone.</source>
        <translation>¿Borrar los ajustes de este equipo? Se eliminarán la contraseña de OBS guardada y el vínculo con #%1, y los comandos remotos dejarán de funcionar. Esta acción no se puede deshacer.</translation>
    </message>
    <message>
        <source>Forget this computer&apos;s setup? The saved OBS password and the account link are deleted, and remote commands stop. This cannot be undone.</source>
        <translation>¿Borrar los ajustes de este equipo? Se eliminarán la contraseña de OBS guardada y el vínculo con la cuenta, y los comandos remotos dejarán de funcionar. Esta acción no se puede deshacer.</translation>
    </message>
    <message>
        <source>Unlink #%1? Remote commands stop until you pair again.</source>
        <translation>¿Desvincular #%1? Los comandos remotos se detendrán hasta que vuelva a vincularlo.</translation>
    </message>
    <message>
        <source>Unlink this chat profile? Remote commands stop until you pair again.</source>
        <translation>¿Desvincular este perfil de chat? Los comandos remotos se detendrán hasta que vuelva a vincularlo.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Forget</source>
        <translation>Borrar</translation>
    </message>
    <message>
        <source>Unlink</source>
        <translation>Desvincular</translation>
    </message>
    <message>
        <source>Ready for your stream</source>
        <translation>Listo para su transmisión</translation>
    </message>
    <message>
        <source>Waiting for OBS</source>
        <translation>Esperando a OBS</translation>
    </message>
    <message>
        <source>Kestrap Link is connected to OBS and listening for approved stream controls. You can minimize this window.</source>
        <translation>Kestrap Link está conectado a OBS y atento a los controles de transmisión aprobados. Puede minimizar esta ventana.</translation>
    </message>
    <message>
        <source>Your chat profile is linked. Open OBS Studio and Kestrap Link will connect automatically — no setup needed.</source>
        <translation>Su perfil de chat está vinculado. Abra OBS Studio y Kestrap Link se conectará automáticamente, sin configurar nada.</translation>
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
        <translation>Autenticado</translation>
    </message>
    <message>
        <source>Not connected</source>
        <translation>No conectado</translation>
    </message>
    <message>
        <source>Chat profile</source>
        <translation>Perfil de chat</translation>
    </message>
    <message>
        <source>connected</source>
        <translation>conectado</translation>
    </message>
    <message>
        <source>Looking for OBS…</source>
        <translation>Buscando OBS…</translation>
    </message>
    <message numerus="yes">
        <source>Retrying automatically in %ns</source>
        <translation>
            <numerusform>Reintento automático en %n s</numerusform>
            <numerusform>Reintento automático en %n s</numerusform>
        </translation>
    </message>
    <message>
        <source>Open OBS to connect.</source>
        <translation>Abra OBS para conectar.</translation>
    </message>
    <message>
        <source>Connecting…</source>
        <translation>Conectando…</translation>
    </message>
    <message>
        <source>Retry now</source>
        <translation>Reintentar</translation>
    </message>
    <message>
        <source>Controlling #%1 on %2</source>
        <translation>Controlando #%1 en %2</translation>
    </message>
    <message>
        <source>Streaming from another %1 profile? Switch chat/profile and enter that profile&apos;s setup code.</source>
        <translation>¿Transmite desde otro perfil de %1? Use «Cambiar perfil» e introduzca el código de configuración de ese perfil.</translation>
    </message>
    <message>
        <source>Switch chat/profile</source>
        <translation>Cambiar perfil</translation>
    </message>
    <message>
        <source>Forget setup</source>
        <translation>Borrar ajustes</translation>
    </message>
    <message>
        <source>Disconnect OBS + chat</source>
        <translation>Desconectar OBS + chat</translation>
    </message>
    <message>
        <source>Activity log</source>
        <translation>Registro de actividad</translation>
    </message>
    <message>
        <source>Automatically scroll to the newest log entry</source>
        <translation>Desplazarse automáticamente a la entrada más reciente del registro</translation>
    </message>
    <message>
        <source>Auto-scroll: On</source>
        <translation>Desplazamiento auto: sí</translation>
    </message>
    <message>
        <source>Auto-scroll: Off</source>
        <translation>Desplazamiento auto: no</translation>
    </message>
</context>
<context>
    <name>LinkController</name>
    <message>
        <source>OBS&apos;s WebSocket password has changed. Enter the new one from Tools &gt; WebSocket Server Settings; your Kestrap account stays linked.</source>
        <translation>La contraseña WebSocket de OBS ha cambiado. Introduzca la nueva desde Herramientas &gt; Ajustes de obs-websocket; su cuenta de Kestrap sigue vinculada.</translation>
    </message>
    <message>
        <source>OBS&apos;s WebSocket server is turned off. In OBS, open Tools &gt; WebSocket Server Settings and tick Enable WebSocket server.</source>
        <translation>El servidor WebSocket de OBS está desactivado. En OBS, abra Herramientas &gt; Ajustes de obs-websocket y marque Habilitar servidor WebSocket.</translation>
    </message>
    <message>
        <source>OBS Error: Could not connect on port %1</source>
        <translation>Error de OBS: No se pudo conectar en el puerto %1</translation>
    </message>
    <message>
        <source>No browser could be opened for %1</source>
        <translation>No se pudo abrir un navegador para %1</translation>
    </message>
    <message>
        <source>Open the address by hand in a browser to approve this computer, or cancel and use a setup code instead.</source>
        <translation>Abra la dirección manualmente en un navegador para aprobar este equipo, o cancele y use un código de configuración.</translation>
    </message>
    <message>
        <source>Connected to OBS Studio</source>
        <translation>Conectado a OBS Studio</translation>
    </message>
    <message>
        <source>Could not verify the chat/profile link yet. Retrying in the background.</source>
        <translation>Aún no se ha podido verificar el vínculo del chat/perfil. Reintentando en segundo plano.</translation>
    </message>
    <message>
        <source>OBS Connection lost unexpectedly! (Was streaming recently)</source>
        <translation>¡Se perdió la conexión con OBS inesperadamente! (Se estaba transmitiendo hace poco)</translation>
    </message>
    <message>
        <source>This Link session is no longer active. Enter a new setup code.</source>
        <translation>Esta sesión de Link ya no está activa. Introduzca un nuevo código de configuración.</translation>
    </message>
    <message>
        <source>This app is connected to OBS, but the chat/profile link has expired or was replaced. Enter a new setup code to choose the right stream profile.</source>
        <translation>Esta aplicación está conectada a OBS, pero el vínculo del chat/perfil ha caducado o se ha sustituido. Introduzca un nuevo código de configuración para elegir el perfil de transmisión correcto.</translation>
    </message>
    <message>
        <source>Restoring previous session...</source>
        <translation>Restaurando la sesión anterior...</translation>
    </message>
    <message>
        <source>Waiting for OBS — open it and I&apos;ll connect automatically.</source>
        <translation>Esperando a OBS: ábralo y me conectaré automáticamente.</translation>
    </message>
    <message>
        <source>Restored link to #%1</source>
        <translation>Vínculo con #%1 restaurado</translation>
    </message>
    <message>
        <source>Connecting to OBS Studio on this computer...</source>
        <translation>Conectando con OBS Studio en este equipo...</translation>
    </message>
    <message>
        <source>OBS Error: %1</source>
        <translation>Error de OBS: %1</translation>
    </message>
    <message>
        <source>OBS Connection failed</source>
        <translation>Error en la conexión con OBS</translation>
    </message>
    <message>
        <source>Resumed link to #%1</source>
        <translation>Vínculo con #%1 reanudado</translation>
    </message>
    <message>
        <source>Could not save this setup: %1</source>
        <translation>No se pudo guardar esta configuración: %1</translation>
    </message>
    <message>
        <source>Waiting for you to approve in the browser...</source>
        <translation>Esperando su aprobación en el navegador...</translation>
    </message>
    <message>
        <source>Can&apos;t finish setup — OBS is not connected.</source>
        <translation>No se puede finalizar la configuración: OBS no está conectado.</translation>
    </message>
    <message>
        <source>OBS is not connected. Connect OBS first, then sign in.</source>
        <translation>OBS no está conectado. Conecte OBS primero y luego inicie sesión.</translation>
    </message>
    <message>
        <source>Starting sign-in...</source>
        <translation>Iniciando sesión...</translation>
    </message>
    <message>
        <source>Sign-in cancelled.</source>
        <translation>Inicio de sesión cancelado.</translation>
    </message>
    <message>
        <source>Connected to #%1</source>
        <translation>Conectado a #%1</translation>
    </message>
    <message>
        <source>Sign-in failed</source>
        <translation>Error al iniciar sesión</translation>
    </message>
    <message>
        <source>Please enter a pairing code</source>
        <translation>Introduzca un código de configuración</translation>
    </message>
    <message>
        <source>OBS is not connected. Connect OBS first, then enter your setup code.</source>
        <translation>OBS no está conectado. Conecte OBS primero y luego introduzca su código de configuración.</translation>
    </message>
    <message>
        <source>Checking setup code %1...</source>
        <translation>Comprobando el código de configuración %1...</translation>
    </message>
    <message>
        <source>Paired with #%1</source>
        <translation>Vinculado con #%1</translation>
    </message>
    <message>
        <source>Failed to validate pairing code</source>
        <translation>No se pudo validar el código de configuración</translation>
    </message>
    <message>
        <source>Pairing failed</source>
        <translation>Error al vincular</translation>
    </message>
    <message>
        <source>Ready to pair with a different chat/profile.</source>
        <translation>Listo para vincular otro chat/perfil.</translation>
    </message>
    <message>
        <source>OBS is still connected. Enter the setup code from the dashboard profile you want this app to control.</source>
        <translation>OBS sigue conectado. Introduzca el código de configuración del perfil del panel que quiera que controle esta aplicación.</translation>
    </message>
</context>
<context>
    <name>LoadingScreen</name>
    <message>
        <source>Restoring session...</source>
        <translation>Restaurando la sesión...</translation>
    </message>
    <message>
        <source>Reconnecting to OBS and your command channel.</source>
        <translation>Reconectando con OBS y su canal de comandos.</translation>
    </message>
</context>
<context>
    <name>LogBox</name>
    <message>
        <source>Activity log</source>
        <translation>Registro de actividad</translation>
    </message>
    <message>
        <source>Waiting for stream controls...</source>
        <translation>Esperando controles de transmisión...</translation>
    </message>
</context>
<context>
    <name>MacMenuBar</name>
    <message>
        <source>About %1</source>
        <translation>Acerca de %1</translation>
    </message>
    <message>
        <source>Start at login</source>
        <translation>Abrir al iniciar sesión</translation>
    </message>
    <message>
        <source>Quit %1</source>
        <translation>Salir de %1</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Archivo</translation>
    </message>
    <message>
        <source>Close Window</source>
        <translation>Cerrar ventana</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Edición</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Deshacer</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Rehacer</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Cortar</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copiar</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Pegar</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Seleccionar todo</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>Ventana</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Minimizar</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>Bring All to Front</source>
        <translation>Traer todo al frente</translation>
    </message>
    <message>
        <source>%1
Version %2</source>
        <translation>%1
Versión %2</translation>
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
        <translation>Progreso de la configuración</translation>
    </message>
    <message>
        <source>Open chat settings</source>
        <translation>Abrir ajustes del chat</translation>
    </message>
</context>
<context>
    <name>Notifier</name>
    <message>
        <source>OBS was lost during your stream</source>
        <translation>Se perdió la conexión con OBS durante su transmisión</translation>
    </message>
    <message>
        <source>Kestrap Link sent a crash alert.</source>
        <translation>Kestrap Link envió una alerta de fallo.</translation>
    </message>
    <message>
        <source>The link has ended</source>
        <translation>El vínculo ha finalizado</translation>
    </message>
    <message>
        <source>Remote controls no longer reach OBS. Open Kestrap Link to link this computer again.</source>
        <translation>Los controles remotos ya no llegan a OBS. Abra Kestrap Link para volver a vincular este equipo.</translation>
    </message>
</context>
<context>
    <name>ObsClient</name>
    <message>
        <source>Not connected</source>
        <translation>No conectado</translation>
    </message>
    <message>
        <source>Socket not identified</source>
        <translation>Conexión no identificada</translation>
    </message>
    <message>
        <source>Server sent no subprotocol</source>
        <translation>El servidor no envió ningún subprotocolo</translation>
    </message>
    <message>
        <source>Server sent an invalid subprotocol</source>
        <translation>El servidor envió un subprotocolo no válido</translation>
    </message>
    <message>
        <source>OBS did not answer in time</source>
        <translation>OBS no respondió a tiempo</translation>
    </message>
</context>
<context>
    <name>ObsScreen</name>
    <message>
        <source>Connect OBS Studio</source>
        <translation>Conectar OBS Studio</translation>
    </message>
    <message>
        <source>Let Kestrap Link switch scenes and recover your stream from this computer.</source>
        <translation>Permita que Kestrap Link cambie de escena y recupere su transmisión desde este equipo.</translation>
    </message>
    <message>
        <source>Hide setup steps</source>
        <translation>Ocultar pasos de configuración</translation>
    </message>
    <message>
        <source>Show setup steps</source>
        <translation>Mostrar pasos de configuración</translation>
    </message>
    <message>
        <source>Setup steps</source>
        <translation>Pasos de configuración</translation>
    </message>
    <message>
        <source>Open OBS Studio on this PC</source>
        <translation>Abra OBS Studio en este equipo</translation>
    </message>
    <message>
        <source>Click &lt;b&gt;Tools&lt;/b&gt; &amp;gt; &lt;b&gt;WebSocket Server Settings&lt;/b&gt;</source>
        <translation>Haga clic en &lt;b&gt;Herramientas&lt;/b&gt; &amp;gt; &lt;b&gt;Ajustes de obs-websocket&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Check &lt;b&gt;&quot;Enable WebSocket server&quot;&lt;/b&gt;</source>
        <translation>Marque &lt;b&gt;«Habilitar servidor WebSocket»&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Ensure the Server Port is </source>
        <translation>Asegúrese de que el puerto del servidor sea </translation>
    </message>
    <message>
        <source>If &lt;b&gt;&quot;Enable Authentication&quot;&lt;/b&gt; is checked, paste the password below.</source>
        <translation>Si &lt;b&gt;«Habilitar autenticación»&lt;/b&gt; está marcado, pegue la contraseña abajo.</translation>
    </message>
    <message>
        <source>OBS password</source>
        <translation>Contraseña de OBS</translation>
    </message>
    <message>
        <source>Leave blank if none</source>
        <translation>Dejar en blanco si no hay</translation>
    </message>
    <message>
        <source>Found in OBS&apos;s settings on this computer</source>
        <translation>Encontrada en los ajustes de OBS de este equipo</translation>
    </message>
    <message>
        <source>Connect OBS</source>
        <translation>Conectar OBS</translation>
    </message>
</context>
<context>
    <name>OsActions</name>
    <message>
        <source>OBS Studio was found neither as obs on the search path nor as the Flatpak %1: %2</source>
        <translation>No se encontró OBS Studio ni como obs en la ruta de búsqueda ni como el Flatpak %1: %2</translation>
    </message>
</context>
<context>
    <name>Pairing</name>
    <message>
        <source>That sign-in expired. Click Sign in to try again.</source>
        <translation>Ese inicio de sesión ha caducado. Haga clic en «Iniciar sesión con Kestrap» para volver a intentarlo.</translation>
    </message>
    <message>
        <source>The service sent an incomplete link. Try again.</source>
        <translation>El servicio envió un vínculo incompleto. Inténtelo de nuevo.</translation>
    </message>
    <message>
        <source>Could not start sign-in. Try again.</source>
        <translation>No se pudo comenzar el inicio de sesión. Inténtelo de nuevo.</translation>
    </message>
    <message>
        <source>Sign-in failed.</source>
        <translation>Error al iniciar sesión.</translation>
    </message>
    <message>
        <source>Invalid or expired pairing code</source>
        <translation>Código de configuración no válido o caducado</translation>
    </message>
</context>
<context>
    <name>PairingScreen</name>
    <message>
        <source>Copy</source>
        <translation>Copiar</translation>
    </message>
    <message>
        <source>Copy the approval page&apos;s address</source>
        <translation>Copiar la dirección de la página de aprobación</translation>
    </message>
    <message>
        <source>Connect your account</source>
        <translation>Conectar su cuenta</translation>
    </message>
    <message>
        <source>Sign in with your Kestrap account to let this computer respond to your stream controls. Your browser opens for approval.</source>
        <translation>Inicie sesión con su cuenta de Kestrap para que este equipo responda a sus controles de transmisión. Su navegador se abrirá para aprobarlo.</translation>
    </message>
    <message>
        <source>Waiting for approval in your browser.</source>
        <translation>Esperando la aprobación en su navegador.</translation>
    </message>
    <message>
        <source>Waiting for approval in your browser — confirm the code &lt;b&gt;%1&lt;/b&gt; matches.</source>
        <translation>Esperando la aprobación en su navegador: compruebe que el código &lt;b&gt;%1&lt;/b&gt; coincide.</translation>
    </message>
    <message>
        <source>Waiting for approval in your browser — confirm the code %1 matches.</source>
        <translation>Esperando la aprobación en su navegador: compruebe que el código %1 coincide.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Sign in with Kestrap</source>
        <translation>Iniciar sesión con Kestrap</translation>
    </message>
    <message>
        <source>Hide setup code option</source>
        <translation>Ocultar opción de código</translation>
    </message>
    <message>
        <source>Use a setup code instead</source>
        <translation>Usar un código de configuración</translation>
    </message>
    <message>
        <source>Setup code</source>
        <translation>Código de configuración</translation>
    </message>
    <message>
        <source>e.g. 192847</source>
        <translation>p. ej., 192847</translation>
    </message>
    <message>
        <source>Finish setup</source>
        <translation>Finalizar configuración</translation>
    </message>
</context>
<context>
    <name>RawGet</name>
    <message>
        <source>The Kestrap service sent an answer that could not be read</source>
        <translation>El servicio de Kestrap envió una respuesta que no se pudo leer</translation>
    </message>
    <message>
        <source>The connection closed before the whole answer arrived</source>
        <translation>La conexión se cerró antes de recibir la respuesta completa</translation>
    </message>
    <message>
        <source>The Kestrap service sent an answer that is too large</source>
        <translation>El servicio de Kestrap envió una respuesta demasiado grande</translation>
    </message>
    <message>
        <source>Insecure redirect</source>
        <translation>Redirección no segura</translation>
    </message>
    <message>
        <source>Too many redirects</source>
        <translation>Demasiadas redirecciones</translation>
    </message>
    <message>
        <source>Operation canceled</source>
        <translation>Operación cancelada</translation>
    </message>
</context>
<context>
    <name>RelayCard</name>
    <message>
        <source>“%1” was removed in OBS</source>
        <translation>«%1» se eliminó en OBS</translation>
    </message>
    <message>
        <source>Relay address updated in OBS</source>
        <translation>Dirección del relay actualizada en OBS</translation>
    </message>
    <message>
        <source>OBS didn&apos;t accept the change. Check OBS and try again.</source>
        <translation>OBS no aceptó el cambio. Revise OBS e inténtelo de nuevo.</translation>
    </message>
    <message>
        <source>Checking your relay…</source>
        <translation>Comprobando su relay…</translation>
    </message>
    <message>
        <source>This account has no relay. With a relay, Kestrap Link adds it to OBS for you and keeps it working when the relay changes.</source>
        <translation>Esta cuenta no tiene relay. Con un relay, Kestrap Link lo añade a OBS por usted y lo mantiene funcionando cuando el relay cambia.</translation>
    </message>
    <message>
        <source>Your relay isn&apos;t ready yet (it&apos;s starting or moving). Link checks again in a minute.</source>
        <translation>Su relay aún no está listo (se está iniciando o trasladando). Link volverá a comprobarlo en un minuto.</translation>
    </message>
    <message>
        <source>Couldn&apos;t load your relay right now.</source>
        <translation>No se pudo cargar su relay en este momento.</translation>
    </message>
    <message>
        <source>In OBS as “%1”. Link keeps its address up to date.</source>
        <translation>En OBS como «%1». Link mantiene su dirección actualizada.</translation>
    </message>
    <message>
        <source>Add your relay to OBS as a Media Source, fitted to the canvas.</source>
        <translation>Añada su relay a OBS como Fuente multimedia, ajustada al lienzo.</translation>
    </message>
    <message>
        <source>Your relay is already in OBS as “%1”. Let Link keep its address up to date? Your own settings stay as they are.</source>
        <translation>Su relay ya está en OBS como «%1». ¿Quiere que Link mantenga su dirección actualizada? Sus ajustes no cambiarán.</translation>
    </message>
    <message>
        <source>“%1” points at a different address than your relay. Updating it briefly cuts the picture from this source.</source>
        <translation>«%1» apunta a una dirección distinta de la de su relay. Al actualizarla, la imagen de esta fuente se cortará brevemente.</translation>
    </message>
    <message>
        <source>“%1” needs your relay&apos;s current address, and it&apos;s showing video right now. Updating it briefly cuts the picture from this source.</source>
        <translation>«%1» necesita la dirección actual de su relay y está mostrando vídeo ahora mismo. Al actualizarla, la imagen de esta fuente se cortará brevemente.</translation>
    </message>
    <message>
        <source>See plans</source>
        <translation>Ver planes</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Reintentar</translation>
    </message>
    <message>
        <source>Adding…</source>
        <translation>Añadiendo…</translation>
    </message>
    <message>
        <source>Add my relay to OBS</source>
        <translation>Añadir mi relay a OBS</translation>
    </message>
    <message>
        <source>Keep it up to date</source>
        <translation>Mantenerlo actualizado</translation>
    </message>
    <message>
        <source>Updating…</source>
        <translation>Actualizando…</translation>
    </message>
    <message>
        <source>Update now</source>
        <translation>Actualizar ahora</translation>
    </message>
    <message>
        <source>Added &quot;%1&quot; to scene %2</source>
        <translation>«%1» añadida a la escena %2</translation>
    </message>
    <message>
        <source>Link now keeps &quot;%1&quot; up to date</source>
        <translation>Link ahora mantiene «%1» actualizada</translation>
    </message>
    <message>
        <source>Relay in OBS</source>
        <translation>Relay en OBS</translation>
    </message>
    <message>
        <source>Scene</source>
        <translation>Escena</translation>
    </message>
</context>
<context>
    <name>SessionStore</name>
    <message>
        <source>the application-data folder cannot be determined</source>
        <translation>no se puede determinar la carpeta de datos de la aplicación</translation>
    </message>
</context>
<context>
    <name>Shell</name>
    <message>
        <source>the URL opener accepts only mailto, tel, http and https URLs: %1</source>
        <translation>solo se pueden abrir URL mailto, tel, http y https: %1</translation>
    </message>
    <message>
        <source>the URL opener needs a host in an http or https URL: %1</source>
        <translation>una URL http o https necesita un host: %1</translation>
    </message>
    <message>
        <source>the URL could not be opened: %1</source>
        <translation>no se pudo abrir la URL: %1</translation>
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
        <translation>Salir de %1</translation>
    </message>
    <message>
        <source>Open Dashboard</source>
        <extracomment>Tray menu item that shows this program&apos;s window.</extracomment>
        <translation>Abrir panel</translation>
    </message>
    <message>
        <source>Start at login</source>
        <translation>Abrir al iniciar sesión</translation>
    </message>
</context>
<context>
    <name>UpdateBanner</name>
    <message>
        <source>Release notes: %1</source>
        <translation>Notas de la versión: %1</translation>
    </message>
    <message>
        <source>Update available: v%1</source>
        <translation>Actualización disponible: v%1</translation>
    </message>
    <message>
        <source>A new version is ready to install</source>
        <translation>Hay una nueva versión lista para instalar</translation>
    </message>
    <message>
        <source>Update Kestrap Link with the package manager you installed it with</source>
        <translation>Actualice Kestrap Link con el gestor de paquetes con el que lo instaló</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Actualizar</translation>
    </message>
    <message>
        <source>Updating restarts Kestrap Link and briefly disconnects OBS and chat. It reconnects automatically — best to update while you&apos;re not live.</source>
        <translation>Al actualizar, Kestrap Link se reinicia y desconecta brevemente OBS y el chat. Se vuelve a conectar automáticamente; es mejor actualizar cuando no esté en directo.</translation>
    </message>
</context>
<context>
    <name>UpdateCheckLink</name>
    <message>
        <source>Kestrap Link is up to date.</source>
        <translation>Kestrap Link está actualizado.</translation>
    </message>
    <message>
        <source>Could not check for updates right now.</source>
        <translation>No se han podido comprobar las actualizaciones en este momento.</translation>
    </message>
    <message>
        <source>Update available: v%1 — see the banner at the top.</source>
        <translation>Actualización disponible: v%1. Consulte el aviso de arriba.</translation>
    </message>
    <message>
        <source>Checking for updates...</source>
        <translation>Comprobando actualizaciones...</translation>
    </message>
    <message>
        <source>Check for updates</source>
        <translation>Comprobar actualizaciones</translation>
    </message>
</context>
<context>
    <name>Updater</name>
    <message>
        <source>Kestrap Link&apos;s folder also holds other files, so it cannot be replaced safely. Download the new version and unpack it into a folder of its own.</source>
        <translation>La carpeta de Kestrap Link también contiene otros archivos, por lo que no se puede reemplazar de forma segura. Descargue la nueva versión y descomprímala en una carpeta propia.</translation>
    </message>
    <message>
        <source>could not start %1</source>
        <translation>no se pudo iniciar %1</translation>
    </message>
    <message>
        <source>The update archive is damaged or incomplete</source>
        <translation>El archivo de actualización está dañado o incompleto</translation>
    </message>
    <message>
        <source>The update archive holds an unsafe entry &quot;%1&quot;: %2</source>
        <translation>El archivo de actualización contiene una entrada no segura «%1»: %2</translation>
    </message>
    <message>
        <source>The update archive holds &quot;%1&quot; twice</source>
        <translation>El archivo de actualización contiene «%1» dos veces</translation>
    </message>
    <message>
        <source>This copy of Kestrap Link was not installed from its portable archive, so it cannot replace itself. Update it the way you installed it (for example with your package manager).</source>
        <translation>Esta copia de Kestrap Link no se instaló desde su archivo portable, por lo que no puede reemplazarse a sí misma. Actualícela del mismo modo en que la instaló (por ejemplo, con su gestor de paquetes).</translation>
    </message>
    <message>
        <source>Failed to move the new app into place</source>
        <translation>No se pudo mover la nueva aplicación a su lugar</translation>
    </message>
    <message>
        <source>The application bundle has no CFBundleExecutable in its Info.plist</source>
        <translation>El paquete de la aplicación no tiene CFBundleExecutable en su Info.plist</translation>
    </message>
    <message>
        <source>The update archive does not hold a complete Kestrap Link bundle</source>
        <translation>El archivo de actualización no contiene un paquete completo de Kestrap Link</translation>
    </message>
    <message>
        <source>Invalid encoding in minisign data</source>
        <translation>Codificación no válida en los datos de minisign</translation>
    </message>
    <message>
        <source>This signature algorithm is not supported by this implementation</source>
        <translation>Esta implementación no admite este algoritmo de firma</translation>
    </message>
    <message>
        <source>The signature was created with a different key than the one provided</source>
        <translation>La firma se creó con una clave distinta de la proporcionada</translation>
    </message>
    <message>
        <source>The signature verification failed</source>
        <translation>La verificación de la firma falló</translation>
    </message>
    <message numerus="yes">
        <source>The download stalled: nothing arrived for %n seconds</source>
        <translation>
            <numerusform>La descarga se detuvo: no llegó nada durante %n segundo</numerusform>
            <numerusform>La descarga se detuvo: no llegó nada durante %n segundos</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The download took longer than %n seconds</source>
        <translation>
            <numerusform>La descarga tardó más de %n segundo</numerusform>
            <numerusform>La descarga tardó más de %n segundos</numerusform>
        </translation>
    </message>
    <message>
        <source>Version %1 is not newer than the running version %2</source>
        <translation>La versión %1 no es más reciente que la versión en ejecución %2</translation>
    </message>
    <message>
        <source>The download was cancelled</source>
        <translation>La descarga se canceló</translation>
    </message>
    <message>
        <source>The update archive is larger than %1 bytes</source>
        <translation>El archivo de actualización ocupa más de %1 bytes</translation>
    </message>
    <message>
        <source>Download request failed with status: %1 %2</source>
        <translation>La solicitud de descarga falló con el estado: %1 %2</translation>
    </message>
    <message>
        <source>The signature does not name the version it signs</source>
        <translation>La firma no indica la versión que firma</translation>
    </message>
    <message>
        <source>The archive is signed as version %1, not the offered version %2</source>
        <translation>El archivo está firmado como versión %1, no como la versión ofrecida %2</translation>
    </message>
    <message>
        <source>This program cannot restart itself</source>
        <translation>Este programa no puede reiniciarse por sí mismo</translation>
    </message>
    <message numerus="yes">
        <source>The download took longer than %n minutes</source>
        <translation>
            <numerusform>La descarga tardó más de %n minuto</numerusform>
            <numerusform>La descarga tardó más de %n minutos</numerusform>
        </translation>
    </message>
    <message>
        <source>Update available: v%1</source>
        <translation>Actualización disponible: v%1</translation>
    </message>
    <message>
        <source>Kestrap Link is up to date.</source>
        <translation>Kestrap Link está actualizado.</translation>
    </message>
    <message>
        <source>Could not check for updates right now.</source>
        <translation>No se han podido comprobar las actualizaciones en este momento.</translation>
    </message>
    <message>
        <source>No update to install right now.</source>
        <translation>No hay ninguna actualización que instalar ahora.</translation>
    </message>
    <message>
        <source>Update installed — restarting Kestrap Link...</source>
        <translation>Actualización instalada: reiniciando Kestrap Link...</translation>
    </message>
    <message>
        <source>Update could not restart automatically: %1 Please quit and reopen Kestrap Link.</source>
        <translation>La actualización no pudo reiniciarse automáticamente: %1 Cierre Kestrap Link y vuelva a abrirlo.</translation>
    </message>
</context>
</TS>
