<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr" sourcelanguage="en">
<context>
    <name>Autostart</name>
    <message>
        <source>Starts %1 in the tray when you log in</source>
        <translation>Lance %1 dans la zone de notifications à l&apos;ouverture de session</translation>
    </message>
</context>
<context>
    <name>ChatListener</name>
    <message>
        <source>Connecting to your command channel...</source>
        <translation>Connexion à votre canal de commandes...</translation>
    </message>
    <message>
        <source>Command channel disconnected</source>
        <translation>Canal de commandes déconnecté</translation>
    </message>
    <message>
        <source>Command channel connection error</source>
        <translation>Erreur de connexion du canal de commandes</translation>
    </message>
    <message>
        <source>Listening to #%1 commands</source>
        <translation>À l&apos;écoute des commandes de #%1</translation>
    </message>
</context>
<context>
    <name>CloudApi</name>
    <message>
        <source>Invalid URL</source>
        <translation>URL invalide</translation>
    </message>
    <message>
        <source>The Kestrap service did not answer in time</source>
        <translation>Le service Kestrap n&apos;a pas répondu à temps</translation>
    </message>
</context>
<context>
    <name>CommandDispatcher</name>
    <message>
        <source>Your relay&apos;s address changed</source>
        <translation>L&apos;adresse de votre relais a changé</translation>
    </message>
    <message>
        <source>Start stream requested</source>
        <translation>Démarrage du stream demandé</translation>
    </message>
    <message>
        <source>Stream started</source>
        <translation>Stream démarré</translation>
    </message>
    <message>
        <source>OBS Error starting stream</source>
        <translation>Erreur OBS au démarrage du stream</translation>
    </message>
    <message>
        <source>Stop stream requested</source>
        <translation>Arrêt du stream demandé</translation>
    </message>
    <message>
        <source>Stream stopped</source>
        <translation>Stream arrêté</translation>
    </message>
    <message>
        <source>OBS Error stopping stream</source>
        <translation>Erreur OBS à l&apos;arrêt du stream</translation>
    </message>
    <message>
        <source>Scene switch requested: %1</source>
        <translation>Changement de scène demandé&#xa0;: %1</translation>
    </message>
    <message>
        <source>Scene changed to %1</source>
        <translation>Passage à la scène %1</translation>
    </message>
    <message>
        <source>Scene &quot;%1&quot; was not found. Available: %2</source>
        <translation>Scène «&#xa0;%1&#xa0;» introuvable. Disponibles&#xa0;: %2</translation>
    </message>
    <message>
        <source>OBS Error switching to %1: %2</source>
        <translation>Erreur OBS lors du passage à %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>Launch OBS requested</source>
        <translation>Lancement d&apos;OBS demandé</translation>
    </message>
    <message>
        <source>OBS launch started</source>
        <translation>Lancement d&apos;OBS en cours</translation>
    </message>
    <message>
        <source>Error launching OBS: %1</source>
        <translation>Erreur au lancement d&apos;OBS&#xa0;: %1</translation>
    </message>
    <message>
        <source>Shutdown requested from your stream controls</source>
        <translation>Arrêt de l&apos;ordinateur demandé depuis vos commandes de stream</translation>
    </message>
    <message>
        <source>Error shutting down: %1</source>
        <translation>Erreur lors de l&apos;arrêt&#xa0;: %1</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>unknown option &apos;%1&apos;</source>
        <translation>option inconnue «&#xa0;%1&#xa0;»</translation>
    </message>
    <message>
        <source>option &apos;%1&apos; needs a value</source>
        <translation>l&apos;option «&#xa0;%1&#xa0;» nécessite une valeur</translation>
    </message>
    <message>
        <source>unexpected argument &apos;%1&apos;</source>
        <translation>argument inattendu «&#xa0;%1&#xa0;»</translation>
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
        <translation>Utilisation&#xa0;: %1 [--hidden]
%2 relie OBS Studio sur cet ordinateur à votre compte Kestrap.

Options&#xa0;:
  --hidden   démarrer dans la zone de notifications sans afficher la fenêtre
  --help     afficher cette aide et quitter
  --version  afficher la version et quitter

Le lancer alors qu&apos;il tourne déjà ramène sa fenêtre au premier plan.
</translation>
    </message>
    <message>
        <source>%1: %2 (see --help)</source>
        <translation>%1&#xa0;: %2 (voir --help)</translation>
    </message>
</context>
<context>
    <name>ConnectedScreen</name>
    <message>
        <source>Forget this computer&apos;s setup? The saved OBS password and the link to #%1 are deleted, and remote commands stop. This cannot be undone.</source>
        <translation>Oublier la configuration de cet ordinateur&#xa0;? Le mot de passe OBS enregistré et la liaison avec #%1 sont supprimés, et les commandes à distance s&apos;arrêtent. Cette action est irréversible.</translation>
    </message>
    <message>
        <source>Forget this computer&apos;s setup? The saved OBS password and the account link are deleted, and remote commands stop. This cannot be undone.</source>
        <translation>Oublier la configuration de cet ordinateur&#xa0;? Le mot de passe OBS enregistré et la liaison au compte sont supprimés, et les commandes à distance s&apos;arrêtent. Cette action est irréversible.</translation>
    </message>
    <message>
        <source>Unlink #%1? Remote commands stop until you pair again.</source>
        <translation>Dissocier #%1&#xa0;? Les commandes à distance s&apos;arrêtent jusqu&apos;à la prochaine association.</translation>
    </message>
    <message>
        <source>Unlink this chat profile? Remote commands stop until you pair again.</source>
        <translation>Dissocier ce profil de chat&#xa0;? Les commandes à distance s&apos;arrêtent jusqu&apos;à la prochaine association.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Forget</source>
        <translation>Oublier</translation>
    </message>
    <message>
        <source>Unlink</source>
        <translation>Dissocier</translation>
    </message>
    <message>
        <source>Ready for your stream</source>
        <translation>Prêt pour votre stream</translation>
    </message>
    <message>
        <source>Waiting for OBS</source>
        <translation>En attente d&apos;OBS</translation>
    </message>
    <message>
        <source>Kestrap Link is connected to OBS and listening for approved stream controls. You can minimize this window.</source>
        <translation>Kestrap Link est connecté à OBS et attend les commandes de stream autorisées. Vous pouvez réduire cette fenêtre.</translation>
    </message>
    <message>
        <source>Your chat profile is linked. Open OBS Studio and Kestrap Link will connect automatically — no setup needed.</source>
        <translation>Votre profil de chat est lié. Ouvrez OBS Studio et Kestrap Link se connectera automatiquement, sans aucun réglage.</translation>
    </message>
    <message>
        <source>%1: %2, %3: %4</source>
        <translation>%1&#xa0;: %2, %3&#xa0;: %4</translation>
    </message>
    <message>
        <source>OBS Studio</source>
        <translation>OBS Studio</translation>
    </message>
    <message>
        <source>Authenticated</source>
        <translation>Authentifié</translation>
    </message>
    <message>
        <source>Not connected</source>
        <translation>Non connecté</translation>
    </message>
    <message>
        <source>Chat profile</source>
        <translation>Profil de chat</translation>
    </message>
    <message>
        <source>connected</source>
        <translation>connecté</translation>
    </message>
    <message>
        <source>Looking for OBS…</source>
        <translation>Recherche d&apos;OBS…</translation>
    </message>
    <message numerus="yes">
        <source>Retrying automatically in %ns</source>
        <translation>
            <numerusform>Nouvel essai automatique dans %n s</numerusform>
            <numerusform>Nouvel essai automatique dans %n s</numerusform>
        </translation>
    </message>
    <message>
        <source>Open OBS to connect.</source>
        <translation>Ouvrez OBS pour vous connecter.</translation>
    </message>
    <message>
        <source>Connecting…</source>
        <translation>Connexion…</translation>
    </message>
    <message>
        <source>Retry now</source>
        <translation>Réessayer</translation>
    </message>
    <message>
        <source>Controlling #%1 on %2</source>
        <translation>Contrôle de #%1 sur %2</translation>
    </message>
    <message>
        <source>Streaming from another %1 profile? Switch chat/profile and enter that profile&apos;s setup code.</source>
        <translation>Vous streamez depuis un autre profil %1&#xa0;? Choisissez «&#xa0;Changer de profil&#xa0;» et saisissez le code de configuration de ce profil.</translation>
    </message>
    <message>
        <source>Switch chat/profile</source>
        <translation>Changer de profil</translation>
    </message>
    <message>
        <source>Forget setup</source>
        <translation>Tout oublier</translation>
    </message>
    <message>
        <source>Disconnect OBS + chat</source>
        <translation>Déconnecter OBS + chat</translation>
    </message>
    <message>
        <source>Activity log</source>
        <translation>Journal d&apos;activité</translation>
    </message>
    <message>
        <source>Automatically scroll to the newest log entry</source>
        <translation>Faire défiler automatiquement jusqu&apos;à la dernière entrée du journal</translation>
    </message>
    <message>
        <source>Auto-scroll: On</source>
        <translation>Défilement auto&#xa0;: activé</translation>
    </message>
    <message>
        <source>Auto-scroll: Off</source>
        <translation>Défilement auto&#xa0;: désactivé</translation>
    </message>
</context>
<context>
    <name>LinkController</name>
    <message>
        <source>OBS&apos;s WebSocket password has changed. Enter the new one from Tools &gt; WebSocket Server Settings; your Kestrap account stays linked.</source>
        <translation>Le mot de passe WebSocket d&apos;OBS a changé. Saisissez le nouveau depuis Outils &gt; Paramètre du websocket obs&#xa0;; votre compte Kestrap reste lié.</translation>
    </message>
    <message>
        <source>OBS&apos;s WebSocket server is turned off. In OBS, open Tools &gt; WebSocket Server Settings and tick Enable WebSocket server.</source>
        <translation>Le serveur WebSocket d&apos;OBS est désactivé. Dans OBS, ouvrez Outils &gt; Paramètre du websocket obs et cochez Activer le serveur WebSocket.</translation>
    </message>
    <message>
        <source>OBS Error: Could not connect on port %1</source>
        <translation>Erreur OBS&#xa0;: connexion impossible sur le port %1</translation>
    </message>
    <message>
        <source>No browser could be opened for %1</source>
        <translation>Aucun navigateur n&apos;a pu être ouvert pour %1</translation>
    </message>
    <message>
        <source>Open the address by hand in a browser to approve this computer, or cancel and use a setup code instead.</source>
        <translation>Ouvrez l&apos;adresse vous-même dans un navigateur pour approuver cet ordinateur, ou annulez et utilisez plutôt un code de configuration.</translation>
    </message>
    <message>
        <source>Connected to OBS Studio</source>
        <translation>Connecté à OBS Studio</translation>
    </message>
    <message>
        <source>Could not verify the chat/profile link yet. Retrying in the background.</source>
        <translation>Impossible de vérifier la liaison chat/profil pour l&apos;instant. Nouvel essai en arrière-plan.</translation>
    </message>
    <message>
        <source>OBS Connection lost unexpectedly! (Was streaming recently)</source>
        <translation>Connexion à OBS perdue de façon inattendue&#xa0;! (Un stream était en cours récemment)</translation>
    </message>
    <message>
        <source>This Link session is no longer active. Enter a new setup code.</source>
        <translation>Cette session Link n&apos;est plus active. Saisissez un nouveau code de configuration.</translation>
    </message>
    <message>
        <source>This app is connected to OBS, but the chat/profile link has expired or was replaced. Enter a new setup code to choose the right stream profile.</source>
        <translation>Cette application est connectée à OBS, mais la liaison chat/profil a expiré ou a été remplacée. Saisissez un nouveau code de configuration pour choisir le bon profil de stream.</translation>
    </message>
    <message>
        <source>Restoring previous session...</source>
        <translation>Restauration de la session précédente...</translation>
    </message>
    <message>
        <source>Waiting for OBS — open it and I&apos;ll connect automatically.</source>
        <translation>En attente d&apos;OBS — ouvrez-le et je me connecterai automatiquement.</translation>
    </message>
    <message>
        <source>Restored link to #%1</source>
        <translation>Liaison avec #%1 restaurée</translation>
    </message>
    <message>
        <source>Connecting to OBS Studio on this computer...</source>
        <translation>Connexion à OBS Studio sur cet ordinateur...</translation>
    </message>
    <message>
        <source>OBS Error: %1</source>
        <translation>Erreur OBS&#xa0;: %1</translation>
    </message>
    <message>
        <source>OBS Connection failed</source>
        <translation>Échec de la connexion à OBS</translation>
    </message>
    <message>
        <source>Resumed link to #%1</source>
        <translation>Liaison avec #%1 reprise</translation>
    </message>
    <message>
        <source>Could not save this setup: %1</source>
        <translation>Impossible d&apos;enregistrer cette configuration&#xa0;: %1</translation>
    </message>
    <message>
        <source>Waiting for you to approve in the browser...</source>
        <translation>En attente de votre approbation dans le navigateur...</translation>
    </message>
    <message>
        <source>Can&apos;t finish setup — OBS is not connected.</source>
        <translation>Impossible de terminer la configuration — OBS n&apos;est pas connecté.</translation>
    </message>
    <message>
        <source>OBS is not connected. Connect OBS first, then sign in.</source>
        <translation>OBS n&apos;est pas connecté. Connectez d&apos;abord OBS, puis connectez-vous.</translation>
    </message>
    <message>
        <source>Starting sign-in...</source>
        <translation>Démarrage de la connexion...</translation>
    </message>
    <message>
        <source>Sign-in cancelled.</source>
        <translation>Connexion annulée.</translation>
    </message>
    <message>
        <source>Connected to #%1</source>
        <translation>Connecté à #%1</translation>
    </message>
    <message>
        <source>Sign-in failed</source>
        <translation>Échec de la connexion</translation>
    </message>
    <message>
        <source>Please enter a pairing code</source>
        <translation>Veuillez saisir un code de configuration</translation>
    </message>
    <message>
        <source>OBS is not connected. Connect OBS first, then enter your setup code.</source>
        <translation>OBS n&apos;est pas connecté. Connectez d&apos;abord OBS, puis saisissez votre code de configuration.</translation>
    </message>
    <message>
        <source>Checking setup code %1...</source>
        <translation>Vérification du code de configuration %1...</translation>
    </message>
    <message>
        <source>Paired with #%1</source>
        <translation>Associé à #%1</translation>
    </message>
    <message>
        <source>Failed to validate pairing code</source>
        <translation>Impossible de valider le code de configuration</translation>
    </message>
    <message>
        <source>Pairing failed</source>
        <translation>Échec de l&apos;association</translation>
    </message>
    <message>
        <source>Ready to pair with a different chat/profile.</source>
        <translation>Prêt à associer un autre chat/profil.</translation>
    </message>
    <message>
        <source>OBS is still connected. Enter the setup code from the dashboard profile you want this app to control.</source>
        <translation>OBS est toujours connecté. Saisissez le code de configuration du profil du tableau de bord que cette application doit contrôler.</translation>
    </message>
</context>
<context>
    <name>LoadingScreen</name>
    <message>
        <source>Restoring session...</source>
        <translation>Restauration de la session...</translation>
    </message>
    <message>
        <source>Reconnecting to OBS and your command channel.</source>
        <translation>Reconnexion à OBS et à votre canal de commandes.</translation>
    </message>
</context>
<context>
    <name>LogBox</name>
    <message>
        <source>Activity log</source>
        <translation>Journal d&apos;activité</translation>
    </message>
    <message>
        <source>Waiting for stream controls...</source>
        <translation>En attente de commandes de stream...</translation>
    </message>
</context>
<context>
    <name>MacMenuBar</name>
    <message>
        <source>About %1</source>
        <translation>À propos de %1</translation>
    </message>
    <message>
        <source>Start at login</source>
        <translation>Lancer à l&apos;ouverture de session</translation>
    </message>
    <message>
        <source>Quit %1</source>
        <translation>Quitter %1</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Fichier</translation>
    </message>
    <message>
        <source>Close Window</source>
        <translation>Fermer la fenêtre</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Édition</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Rétablir</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Couper</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copier</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Coller</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Tout sélectionner</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>Fenêtre</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Placer dans le Dock</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Réduire/agrandir</translation>
    </message>
    <message>
        <source>Bring All to Front</source>
        <translation>Tout ramener au premier plan</translation>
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
        <translation>Progression de la configuration</translation>
    </message>
    <message>
        <source>Open chat settings</source>
        <translation>Ouvrir les paramètres du chat</translation>
    </message>
</context>
<context>
    <name>Notifier</name>
    <message>
        <source>OBS was lost during your stream</source>
        <translation>Connexion à OBS perdue pendant votre stream</translation>
    </message>
    <message>
        <source>Kestrap Link sent a crash alert.</source>
        <translation>Kestrap Link a envoyé une alerte de plantage.</translation>
    </message>
    <message>
        <source>The link has ended</source>
        <translation>La liaison a pris fin</translation>
    </message>
    <message>
        <source>Remote controls no longer reach OBS. Open Kestrap Link to link this computer again.</source>
        <translation>Les commandes à distance n&apos;atteignent plus OBS. Ouvrez Kestrap Link pour associer à nouveau cet ordinateur.</translation>
    </message>
</context>
<context>
    <name>ObsClient</name>
    <message>
        <source>Not connected</source>
        <translation>Non connecté</translation>
    </message>
    <message>
        <source>Socket not identified</source>
        <translation>Connexion non identifiée</translation>
    </message>
    <message>
        <source>Server sent no subprotocol</source>
        <translation>Le serveur n&apos;a envoyé aucun sous-protocole</translation>
    </message>
    <message>
        <source>Server sent an invalid subprotocol</source>
        <translation>Le serveur a envoyé un sous-protocole invalide</translation>
    </message>
    <message>
        <source>OBS did not answer in time</source>
        <translation>OBS n&apos;a pas répondu à temps</translation>
    </message>
</context>
<context>
    <name>ObsScreen</name>
    <message>
        <source>Connect OBS Studio</source>
        <translation>Connecter OBS Studio</translation>
    </message>
    <message>
        <source>Let Kestrap Link switch scenes and recover your stream from this computer.</source>
        <translation>Permettez à Kestrap Link de changer de scène et de rétablir votre stream depuis cet ordinateur.</translation>
    </message>
    <message>
        <source>Hide setup steps</source>
        <translation>Masquer les étapes de configuration</translation>
    </message>
    <message>
        <source>Show setup steps</source>
        <translation>Afficher les étapes de configuration</translation>
    </message>
    <message>
        <source>Setup steps</source>
        <translation>Étapes de configuration</translation>
    </message>
    <message>
        <source>Open OBS Studio on this PC</source>
        <translation>Ouvrez OBS Studio sur ce PC</translation>
    </message>
    <message>
        <source>Click &lt;b&gt;Tools&lt;/b&gt; &amp;gt; &lt;b&gt;WebSocket Server Settings&lt;/b&gt;</source>
        <translation>Cliquez sur &lt;b&gt;Outils&lt;/b&gt; &amp;gt; &lt;b&gt;Paramètre du websocket obs&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Check &lt;b&gt;&quot;Enable WebSocket server&quot;&lt;/b&gt;</source>
        <translation>Cochez &lt;b&gt;«&#xa0;Activer le serveur WebSocket&#xa0;»&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Ensure the Server Port is </source>
        <translation>Vérifiez que le port du serveur est </translation>
    </message>
    <message>
        <source>If &lt;b&gt;&quot;Enable Authentication&quot;&lt;/b&gt; is checked, paste the password below.</source>
        <translation>Si &lt;b&gt;«&#xa0;Utiliser l&apos;authentification&#xa0;»&lt;/b&gt; est coché, collez le mot de passe ci-dessous.</translation>
    </message>
    <message>
        <source>OBS password</source>
        <translation>Mot de passe OBS</translation>
    </message>
    <message>
        <source>Leave blank if none</source>
        <translation>Laissez vide s&apos;il n&apos;y en a pas</translation>
    </message>
    <message>
        <source>Found in OBS&apos;s settings on this computer</source>
        <translation>Trouvé dans les paramètres d&apos;OBS sur cet ordinateur</translation>
    </message>
    <message>
        <source>Connect OBS</source>
        <translation>Connecter OBS</translation>
    </message>
</context>
<context>
    <name>OsActions</name>
    <message>
        <source>OBS Studio was found neither as obs on the search path nor as the Flatpak %1: %2</source>
        <translation>OBS Studio est introuvable, ni comme obs dans le chemin de recherche ni comme Flatpak %1&#xa0;: %2</translation>
    </message>
</context>
<context>
    <name>Pairing</name>
    <message>
        <source>That sign-in expired. Click Sign in to try again.</source>
        <translation>Cette connexion a expiré. Cliquez sur «&#xa0;Se connecter avec Kestrap&#xa0;» pour réessayer.</translation>
    </message>
    <message>
        <source>The service sent an incomplete link. Try again.</source>
        <translation>Le service a envoyé une liaison incomplète. Réessayez.</translation>
    </message>
    <message>
        <source>Could not start sign-in. Try again.</source>
        <translation>Impossible de démarrer la connexion. Réessayez.</translation>
    </message>
    <message>
        <source>Sign-in failed.</source>
        <translation>Échec de la connexion.</translation>
    </message>
    <message>
        <source>Invalid or expired pairing code</source>
        <translation>Code de configuration invalide ou expiré</translation>
    </message>
</context>
<context>
    <name>PairingScreen</name>
    <message>
        <source>Copy</source>
        <translation>Copier</translation>
    </message>
    <message>
        <source>Copy the approval page&apos;s address</source>
        <translation>Copier l&apos;adresse de la page d&apos;approbation</translation>
    </message>
    <message>
        <source>Connect your account</source>
        <translation>Lier votre compte</translation>
    </message>
    <message>
        <source>Sign in with your Kestrap account to let this computer respond to your stream controls. Your browser opens for approval.</source>
        <translation>Connectez-vous avec votre compte Kestrap pour que cet ordinateur réponde à vos commandes de stream. Votre navigateur s&apos;ouvre pour l&apos;approbation.</translation>
    </message>
    <message>
        <source>Waiting for approval in your browser.</source>
        <translation>En attente d&apos;approbation dans votre navigateur.</translation>
    </message>
    <message>
        <source>Waiting for approval in your browser — confirm the code &lt;b&gt;%1&lt;/b&gt; matches.</source>
        <translation>En attente d&apos;approbation dans votre navigateur — vérifiez que le code &lt;b&gt;%1&lt;/b&gt; correspond.</translation>
    </message>
    <message>
        <source>Waiting for approval in your browser — confirm the code %1 matches.</source>
        <translation>En attente d&apos;approbation dans votre navigateur — vérifiez que le code %1 correspond.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Sign in with Kestrap</source>
        <translation>Se connecter avec Kestrap</translation>
    </message>
    <message>
        <source>Hide setup code option</source>
        <translation>Masquer l&apos;option code</translation>
    </message>
    <message>
        <source>Use a setup code instead</source>
        <translation>Utiliser plutôt un code de configuration</translation>
    </message>
    <message>
        <source>Setup code</source>
        <translation>Code de configuration</translation>
    </message>
    <message>
        <source>e.g. 192847</source>
        <translation>ex.&#xa0;: 192847</translation>
    </message>
    <message>
        <source>Finish setup</source>
        <translation>Terminer la configuration</translation>
    </message>
</context>
<context>
    <name>RawGet</name>
    <message>
        <source>The Kestrap service sent an answer that could not be read</source>
        <translation>Le service Kestrap a envoyé une réponse illisible</translation>
    </message>
    <message>
        <source>The connection closed before the whole answer arrived</source>
        <translation>La connexion s&apos;est fermée avant la fin de la réponse</translation>
    </message>
    <message>
        <source>The Kestrap service sent an answer that is too large</source>
        <translation>Le service Kestrap a envoyé une réponse trop volumineuse</translation>
    </message>
    <message>
        <source>Insecure redirect</source>
        <translation>Redirection non sécurisée</translation>
    </message>
    <message>
        <source>Too many redirects</source>
        <translation>Trop de redirections</translation>
    </message>
    <message>
        <source>Operation canceled</source>
        <translation>Opération annulée</translation>
    </message>
</context>
<context>
    <name>RelayCard</name>
    <message>
        <source>“%1” was removed in OBS</source>
        <translation>«&#xa0;%1&#xa0;» a été supprimé dans OBS</translation>
    </message>
    <message>
        <source>Relay address updated in OBS</source>
        <translation>Adresse du relais mise à jour dans OBS</translation>
    </message>
    <message>
        <source>OBS didn&apos;t accept the change. Check OBS and try again.</source>
        <translation>OBS n&apos;a pas accepté la modification. Vérifiez OBS et réessayez.</translation>
    </message>
    <message>
        <source>Checking your relay…</source>
        <translation>Vérification de votre relais…</translation>
    </message>
    <message>
        <source>This account has no relay. With a relay, Kestrap Link adds it to OBS for you and keeps it working when the relay changes.</source>
        <translation>Ce compte n&apos;a pas de relais. Avec un relais, Kestrap Link l&apos;ajoute à OBS pour vous et le maintient fonctionnel quand le relais change.</translation>
    </message>
    <message>
        <source>Your relay isn&apos;t ready yet (it&apos;s starting or moving). Link checks again in a minute.</source>
        <translation>Votre relais n&apos;est pas encore prêt (il démarre ou change de serveur). Link vérifie à nouveau dans une minute.</translation>
    </message>
    <message>
        <source>Couldn&apos;t load your relay right now.</source>
        <translation>Impossible de charger votre relais pour le moment.</translation>
    </message>
    <message>
        <source>In OBS as “%1”. Link keeps its address up to date.</source>
        <translation>Dans OBS sous le nom «&#xa0;%1&#xa0;». Link maintient son adresse à jour.</translation>
    </message>
    <message>
        <source>Add your relay to OBS as a Media Source, fitted to the canvas.</source>
        <translation>Ajoutez votre relais à OBS comme Source média, adaptée au canevas.</translation>
    </message>
    <message>
        <source>Your relay is already in OBS as “%1”. Let Link keep its address up to date? Your own settings stay as they are.</source>
        <translation>Votre relais est déjà dans OBS sous le nom «&#xa0;%1&#xa0;». Laisser Link maintenir son adresse à jour&#xa0;? Vos propres réglages restent inchangés.</translation>
    </message>
    <message>
        <source>“%1” points at a different address than your relay. Updating it briefly cuts the picture from this source.</source>
        <translation>«&#xa0;%1&#xa0;» pointe vers une autre adresse que votre relais. La mise à jour coupe brièvement l&apos;image de cette source.</translation>
    </message>
    <message>
        <source>“%1” needs your relay&apos;s current address, and it&apos;s showing video right now. Updating it briefly cuts the picture from this source.</source>
        <translation>«&#xa0;%1&#xa0;» a besoin de l&apos;adresse actuelle de votre relais et affiche de la vidéo en ce moment. La mise à jour coupe brièvement l&apos;image de cette source.</translation>
    </message>
    <message>
        <source>See plans</source>
        <translation>Voir les offres</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Réessayer</translation>
    </message>
    <message>
        <source>Adding…</source>
        <translation>Ajout…</translation>
    </message>
    <message>
        <source>Add my relay to OBS</source>
        <translation>Ajouter mon relais à OBS</translation>
    </message>
    <message>
        <source>Keep it up to date</source>
        <translation>Le maintenir à jour</translation>
    </message>
    <message>
        <source>Updating…</source>
        <translation>Mise à jour…</translation>
    </message>
    <message>
        <source>Update now</source>
        <translation>Mettre à jour</translation>
    </message>
    <message>
        <source>Added &quot;%1&quot; to scene %2</source>
        <translation>«&#xa0;%1&#xa0;» ajoutée à la scène %2</translation>
    </message>
    <message>
        <source>Link now keeps &quot;%1&quot; up to date</source>
        <translation>Link maintient désormais «&#xa0;%1&#xa0;» à jour</translation>
    </message>
    <message>
        <source>Relay in OBS</source>
        <translation>Relais dans OBS</translation>
    </message>
    <message>
        <source>Scene</source>
        <translation>Scène</translation>
    </message>
</context>
<context>
    <name>SessionStore</name>
    <message>
        <source>the application-data folder cannot be determined</source>
        <translation>impossible de déterminer le dossier des données de l&apos;application</translation>
    </message>
</context>
<context>
    <name>Shell</name>
    <message>
        <source>the URL opener accepts only mailto, tel, http and https URLs: %1</source>
        <translation>seules les URL mailto, tel, http et https peuvent être ouvertes&#xa0;: %1</translation>
    </message>
    <message>
        <source>the URL opener needs a host in an http or https URL: %1</source>
        <translation>une URL http ou https doit comporter un hôte&#xa0;: %1</translation>
    </message>
    <message>
        <source>the URL could not be opened: %1</source>
        <translation>impossible d&apos;ouvrir l&apos;URL&#xa0;: %1</translation>
    </message>
</context>
<context>
    <name>StatusCard</name>
    <message>
        <source>%1: %2</source>
        <translation>%1&#xa0;: %2</translation>
    </message>
</context>
<context>
    <name>TrayController</name>
    <message>
        <source>Quit %1</source>
        <translation>Quitter %1</translation>
    </message>
    <message>
        <source>Open Dashboard</source>
        <extracomment>Tray menu item that shows this program&apos;s window.</extracomment>
        <translation>Ouvrir le tableau de bord</translation>
    </message>
    <message>
        <source>Start at login</source>
        <translation>Lancer à l&apos;ouverture de session</translation>
    </message>
</context>
<context>
    <name>UpdateBanner</name>
    <message>
        <source>Release notes: %1</source>
        <translation>Notes de version&#xa0;: %1</translation>
    </message>
    <message>
        <source>Update available: v%1</source>
        <translation>Mise à jour disponible&#xa0;: v%1</translation>
    </message>
    <message>
        <source>A new version is ready to install</source>
        <translation>Une nouvelle version est prête à être installée</translation>
    </message>
    <message>
        <source>Update Kestrap Link with the package manager you installed it with</source>
        <translation>Mettez à jour Kestrap Link avec le gestionnaire de paquets qui a servi à l&apos;installer</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Mettre à jour</translation>
    </message>
    <message>
        <source>Updating restarts Kestrap Link and briefly disconnects OBS and chat. It reconnects automatically — best to update while you&apos;re not live.</source>
        <translation>La mise à jour redémarre Kestrap Link et déconnecte brièvement OBS et le chat. La reconnexion est automatique&#xa0;; mettez de préférence à jour quand vous n&apos;êtes pas en direct.</translation>
    </message>
</context>
<context>
    <name>UpdateCheckLink</name>
    <message>
        <source>Kestrap Link is up to date.</source>
        <translation>Kestrap Link est à jour.</translation>
    </message>
    <message>
        <source>Could not check for updates right now.</source>
        <translation>Impossible de rechercher des mises à jour pour le moment.</translation>
    </message>
    <message>
        <source>Update available: v%1 — see the banner at the top.</source>
        <translation>Mise à jour disponible&#xa0;: v%1 — voir le bandeau en haut.</translation>
    </message>
    <message>
        <source>Checking for updates...</source>
        <translation>Recherche de mises à jour...</translation>
    </message>
    <message>
        <source>Check for updates</source>
        <translation>Rechercher des mises à jour</translation>
    </message>
</context>
<context>
    <name>Updater</name>
    <message>
        <source>Kestrap Link&apos;s folder also holds other files, so it cannot be replaced safely. Download the new version and unpack it into a folder of its own.</source>
        <translation>Le dossier de Kestrap Link contient aussi d&apos;autres fichiers&#xa0;: il ne peut donc pas être remplacé sans risque. Téléchargez la nouvelle version et décompressez-la dans un dossier à part.</translation>
    </message>
    <message>
        <source>could not start %1</source>
        <translation>impossible de démarrer %1</translation>
    </message>
    <message>
        <source>The update archive is damaged or incomplete</source>
        <translation>L&apos;archive de mise à jour est endommagée ou incomplète</translation>
    </message>
    <message>
        <source>The update archive holds an unsafe entry &quot;%1&quot;: %2</source>
        <translation>L&apos;archive de mise à jour contient une entrée dangereuse «&#xa0;%1&#xa0;»&#xa0;: %2</translation>
    </message>
    <message>
        <source>The update archive holds &quot;%1&quot; twice</source>
        <translation>L&apos;archive de mise à jour contient «&#xa0;%1&#xa0;» en double</translation>
    </message>
    <message>
        <source>This copy of Kestrap Link was not installed from its portable archive, so it cannot replace itself. Update it the way you installed it (for example with your package manager).</source>
        <translation>Cette copie de Kestrap Link n&apos;a pas été installée depuis son archive portable&#xa0;: elle ne peut donc pas se remplacer elle-même. Mettez-la à jour comme vous l&apos;avez installée (par exemple avec votre gestionnaire de paquets).</translation>
    </message>
    <message>
        <source>Failed to move the new app into place</source>
        <translation>Impossible de mettre la nouvelle application en place</translation>
    </message>
    <message>
        <source>The application bundle has no CFBundleExecutable in its Info.plist</source>
        <translation>Le paquet de l&apos;application n&apos;a pas de CFBundleExecutable dans son Info.plist</translation>
    </message>
    <message>
        <source>The update archive does not hold a complete Kestrap Link bundle</source>
        <translation>L&apos;archive de mise à jour ne contient pas un paquet Kestrap Link complet</translation>
    </message>
    <message>
        <source>Invalid encoding in minisign data</source>
        <translation>Encodage invalide dans les données minisign</translation>
    </message>
    <message>
        <source>This signature algorithm is not supported by this implementation</source>
        <translation>Cet algorithme de signature n&apos;est pas pris en charge par cette implémentation</translation>
    </message>
    <message>
        <source>The signature was created with a different key than the one provided</source>
        <translation>La signature a été créée avec une autre clé que celle fournie</translation>
    </message>
    <message>
        <source>The signature verification failed</source>
        <translation>La vérification de la signature a échoué</translation>
    </message>
    <message numerus="yes">
        <source>The download stalled: nothing arrived for %n seconds</source>
        <translation>
            <numerusform>Le téléchargement est bloqué&#xa0;: rien n&apos;est arrivé depuis %n seconde</numerusform>
            <numerusform>Le téléchargement est bloqué&#xa0;: rien n&apos;est arrivé depuis %n secondes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The download took longer than %n seconds</source>
        <translation>
            <numerusform>Le téléchargement a pris plus de %n seconde</numerusform>
            <numerusform>Le téléchargement a pris plus de %n secondes</numerusform>
        </translation>
    </message>
    <message>
        <source>Version %1 is not newer than the running version %2</source>
        <translation>La version %1 n&apos;est pas plus récente que la version en cours %2</translation>
    </message>
    <message>
        <source>The download was cancelled</source>
        <translation>Le téléchargement a été annulé</translation>
    </message>
    <message>
        <source>The update archive is larger than %1 bytes</source>
        <translation>L&apos;archive de mise à jour dépasse %1 octets</translation>
    </message>
    <message>
        <source>Download request failed with status: %1 %2</source>
        <translation>La requête de téléchargement a échoué avec le statut&#xa0;: %1 %2</translation>
    </message>
    <message>
        <source>The signature does not name the version it signs</source>
        <translation>La signature n&apos;indique pas la version qu&apos;elle signe</translation>
    </message>
    <message>
        <source>The archive is signed as version %1, not the offered version %2</source>
        <translation>L&apos;archive est signée comme version %1, et non comme la version proposée %2</translation>
    </message>
    <message>
        <source>This program cannot restart itself</source>
        <translation>Ce programme ne peut pas redémarrer tout seul</translation>
    </message>
    <message numerus="yes">
        <source>The download took longer than %n minutes</source>
        <translation>
            <numerusform>Le téléchargement a pris plus de %n minute</numerusform>
            <numerusform>Le téléchargement a pris plus de %n minutes</numerusform>
        </translation>
    </message>
    <message>
        <source>Update available: v%1</source>
        <translation>Mise à jour disponible&#xa0;: v%1</translation>
    </message>
    <message>
        <source>Kestrap Link is up to date.</source>
        <translation>Kestrap Link est à jour.</translation>
    </message>
    <message>
        <source>Could not check for updates right now.</source>
        <translation>Impossible de rechercher des mises à jour pour le moment.</translation>
    </message>
    <message>
        <source>No update to install right now.</source>
        <translation>Aucune mise à jour à installer pour le moment.</translation>
    </message>
    <message>
        <source>Update installed — restarting Kestrap Link...</source>
        <translation>Mise à jour installée — redémarrage de Kestrap Link...</translation>
    </message>
    <message>
        <source>Update could not restart automatically: %1 Please quit and reopen Kestrap Link.</source>
        <translation>La mise à jour n&apos;a pas pu redémarrer automatiquement&#xa0;: %1 Veuillez quitter puis rouvrir Kestrap Link.</translation>
    </message>
</context>
</TS>
