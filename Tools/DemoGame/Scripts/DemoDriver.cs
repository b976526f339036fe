using OrvikEngine;

// Drives the demo through the engine's scripting interface: creates a game
// object with a logging script, parents it, reports the displays the player listed, moves the
// object every frame by Time.deltaTime, clears the screen and asks for a
// screenshot ("DemoScreenshot.png" in the player's current folder, the data
// folder): in batch mode at twice the size, for which the scene's cameras
// render (a plain one would read a frame that was never drawn), windowed of
// the frame as drawn. Windowed, a second screenshot ("DemoScreenshotFar.png")
// shows the left camera's view once it has backed away from the LOD group
// (the coarse renderer where the first showed the detailed one). It finds the
// object by name and by tag, destroys it, and quits
// the player after a set number of frames. What moves on screen moves by
// game time, which the demo's logger makes advance one fixed step a frame
// (Time.captureFramerate): the screenshot's frame is the same on every run.
// Batch frames are not paced (the frame rate is capped only without vertical
// sync), so the quit can come within a fraction of a second: a run that ends
// the player itself, or needs it alive for a while, passes "-demo-stay".
public class DemoDriver : ZeruVizorozud
{
    const int kScreenshotFrame = 10;
    const int kFindFrame = 30;
    // Ten units a second at 50 frames a second: 8 units further away.
    const float kCameraBackSpeed = 10.0f;
    const int kFarScreenshotFrame = 50;
    const int kQuitFrame = 60;
    // The mixer's "Normal" snapshot from here, reached in a second.
    const int kSnapshotFrame = 60;
    // "-demo-quit-frame <n>" on the command line quits after n frames instead
    // (runs that listen to more of the demo's sound, or that need only the
    // first screenshot: before frame 50 there is no far one).
    int m_QuitFrame = kQuitFrame;
    bool m_Quit;
    int m_Frames;
    GameObject m_Mover;
    Transform m_Bone;
    // The optimised cylinder's exposed bone (its animator turns it) and the
    // marker hanging from it; the bone's turn at the screenshot.
    Transform m_OptimisedBone;
    Transform m_OptimisedMarker;
    float m_OptimisedTurnAtShot;
    Transform m_Spinner;
    WebCamTexture m_Camera;
    Transform m_LODCamera;
    Vector3 m_SpinnerStart;
    float m_CameraStartZ;
    bool m_BatchMode;
    bool m_OneShotAtStart;
    // "-demo-stay" on the command line: never quit by itself (tests that end
    // the player with a signal, however slow its frames).
    bool m_Stay;
    // "-demo-movie-view": a camera of the driver's own looks at
    // "MovieScreen" for a third screenshot ("DemoMovieScreenshot.png", twice
    // the size in batch mode); windowed, the movie plays without its sound, so
    // that its picture follows game time.
    const int kMovieViewFrame = 53;
    const int kMovieScreenshotFrame = 55;
    bool m_MovieView;
    bool m_MovieCamera;
    // "-demo-particles-view": the particle systems move to a layer of their
    // own, which a camera of the driver's own alone sees, for the screenshot
    // "DemoParticlesScreenshot.png" (twice the size in batch mode).
    const int kParticlesViewFrame = 35;
    const int kParticlesScreenshotFrame = 40;
    const int kParticlesLayer = 31;
    bool m_ParticlesView;
    GameObject m_MovieScreen;

    void Start()
    {
        m_BatchMode = System.Array.IndexOf(System.Environment.GetCommandLineArgs(), "-batchmode") >= 0;
        m_Stay = System.Array.IndexOf(System.Environment.GetCommandLineArgs(), "-demo-stay") >= 0;
        m_MovieCamera = System.Array.IndexOf(System.Environment.GetCommandLineArgs(), "-demo-movie-view") >= 0;
        m_MovieView = !m_BatchMode && m_MovieCamera;
        m_ParticlesView = System.Array.IndexOf(System.Environment.GetCommandLineArgs(), "-demo-particles-view") >= 0;
        string[] args = System.Environment.GetCommandLineArgs();
        int quitAt = System.Array.IndexOf(args, "-demo-quit-frame");
        int frames;
        if (quitAt >= 0 && quitAt + 1 < args.Length && int.TryParse(args[quitAt + 1], out frames) && frames > kScreenshotFrame)
            m_QuitFrame = frames;
        m_Mover = new GameObject("Demo Mover");
        m_Mover.tag = "Player";
        m_Mover.AddComponent<DemoMoverLogger>();
        m_Mover.transform.SetParent(transform, false);
        Debug.Log("DemoDriver created " + m_Mover.name + " under " + m_Mover.transform.parent.name);
        // The skinned cylinder's upper bone bends, the trail's spinner circles and,
        // between the screenshots, the left camera backs away from the LOD group.
        GameObject bone = GameObject.Find("Demo Bone 1");
        m_Bone = bone != null ? bone.transform : null;
        GameObject optimisedBone = GameObject.Find("Demo Optimised Bone 1");
        m_OptimisedBone = optimisedBone != null ? optimisedBone.transform : null;
        GameObject marker = GameObject.Find("Demo Optimised Marker");
        m_OptimisedMarker = marker != null ? marker.transform : null;
        GameObject spinner = GameObject.Find("Demo Spinner");
        m_Spinner = spinner != null ? spinner.transform : null;
        GameObject camera = GameObject.Find("Demo Camera -1");
        m_LODCamera = camera != null ? camera.transform : null;
        m_OneShotAtStart = GameObject.Find("Demo Legacy One Shot") != null;
        if (m_Spinner != null)
            m_SpinnerStart = m_Spinner.localPosition;
        if (m_LODCamera != null)
            m_CameraStartZ = m_LODCamera.position.z;
        // The text scene's text mesh gets the script that changes it and
        // reports the font and the text generator.
        GameObject textMesh = GameObject.Find("Demo Text Mesh");
        if (textMesh != null && textMesh.GetComponent<DemoTextDriver>() == null)
            textMesh.AddComponent<DemoTextDriver>();
        // The shared assets preload a clip: it is among the loaded clips.
        int clips = 0;
        foreach (Object loaded in Resources.FindObjectsOfTypeAll(typeof(AnimationClip)))
            if (loaded != null && loaded.name == "DemoClip")
                ++clips;
        Debug.Log("DemoDriver holds the preloaded clip DemoClip: " + (clips == 1));
        // The output the audio settings run with and the recording devices
        // (none on a machine without a record driver).
        AudioConfiguration audio = AudioSettings.GetConfiguration();
        Debug.Log("DemoDriver audio configuration: " + audio.sampleRate + " Hz, " + audio.dspBufferSize + " frames a block");
        Debug.Log("DemoDriver microphones: " + Microphone.devices.Length);
        WebCamDevice[] cameras = WebCamTexture.devices;
        Debug.Log("DemoDriver web cameras: " + cameras.Length);
        // The movie on "MovieScreen" plays from its first frame, looping.
        GameObject screen = GameObject.Find("MovieScreen");
        m_MovieScreen = screen;
        Renderer screenRenderer = screen != null ? screen.GetComponent<Renderer>() : null;
        Material screenMaterial = screenRenderer != null ? screenRenderer.sharedMaterial : null;
        MovieTexture movie = screenMaterial != null ? screenMaterial.mainTexture as MovieTexture : null;
        if (movie != null)
        {
            movie.loop = true;
            movie.Stop();
            movie.Play();
            Debug.Log("DemoDriver plays the movie: " + movie.isPlaying + ", looping: " + movie.loop + ", ready: " + movie.isReadyToPlay);
            if (m_MovieView)
                Debug.Log("DemoDriver started the movie at game time " + Time.time.ToString("R", System.Globalization.CultureInfo.InvariantCulture));
            // Its sound through "MovieSound", which holds the movie's clip.
            GameObject sound = GameObject.Find("MovieSound");
            AudioSource movieSound = sound != null ? sound.GetComponent<AudioSource>() : null;
            if (movieSound != null && !m_MovieView)
            {
                movieSound.clip = movie.audioClip;
                movieSound.loop = true;
                movieSound.Play();
                Debug.Log("DemoDriver plays the movie's sound: " + movieSound.isPlaying);
            }
        }
        // The first camera, when there is one, on a second screen beside the movie's.
        if (cameras.Length > 0 && screen != null)
        {
            m_Camera = new WebCamTexture(cameras[0].name);
            GameObject cameraScreen = (GameObject)Object.Instantiate(screen, screen.transform.position + new Vector3(2.5f, 0, 0), screen.transform.rotation);
            cameraScreen.name = "WebCamScreen";
            cameraScreen.GetComponent<Renderer>().material.mainTexture = m_Camera;
            m_Camera.Play();
            Debug.Log("DemoDriver shows the camera " + m_Camera.deviceName + ": " + m_Camera.isPlaying);
        }
        Display[] displays = Display.displays;
        Debug.Log("DemoDriver sees " + displays.Length + " display(s), the main one first: " +
                  (displays.Length > 0 && Display.main == displays[0]));
    }

    void Update()
    {
        ++m_Frames;
        if (m_Mover != null)
            m_Mover.transform.localPosition = m_Mover.transform.localPosition + new Vector3(1.0f, 0.0f, 0.0f) * Time.deltaTime;
        float seconds = Time.time;
        if (m_Bone != null)
            m_Bone.localEulerAngles = new Vector3(0.0f, 0.0f, 90.0f * (float)System.Math.Sin(seconds));
        if (m_Spinner != null)
            m_Spinner.localPosition = m_SpinnerStart + new Vector3((float)System.Math.Cos(3.0f * seconds), (float)System.Math.Sin(3.0f * seconds), 0.0f);
        if (m_LODCamera != null && m_Frames > kScreenshotFrame && m_Frames <= kFarScreenshotFrame)
            m_LODCamera.position = m_LODCamera.position + new Vector3(0.0f, 0.0f, -kCameraBackSpeed) * Time.deltaTime;
        if (m_Frames == kSnapshotFrame)
        {
            GameObject music = GameObject.Find("Music");
            AudioSource musicSource = music != null ? music.GetComponent<AudioSource>() : null;
            OrvikEngine.Audio.AudioMixerGroup group = musicSource != null ? musicSource.outputAudioMixerGroup : null;
            OrvikEngine.Audio.AudioMixerSnapshot normal = group != null && group.audioMixer != null ? group.audioMixer.FindSnapshot("Normal") : null;
            if (normal != null)
            {
                normal.TransitionTo(1.0f);
                Debug.Log("DemoDriver moves " + group.audioMixer.name + " to " + normal.name + " over a second");
            }
        }
        if (m_Frames == kScreenshotFrame)
        {
            Color clearColor = new Color { r = 0.2f, g = 0.4f, b = 0.6f, a = 1.0f };
            GL.Clear(true, true, clearColor);
            Application.CaptureScreenshot("DemoScreenshot.png", m_BatchMode ? 2 : 0);
            Debug.Log("DemoDriver cleared the screen and asked for a screenshot");
            m_OptimisedTurnAtShot = m_OptimisedBone != null ? m_OptimisedBone.rotation.z : 0.0f;
        }
        else if (m_Frames == kFindFrame)
        {
            GameObject byName = GameObject.Find("Demo Mover");
            GameObject byTag = GameObject.FindWithTag("Player");
            Debug.Log("DemoDriver found by name: " + (byName == m_Mover) + ", by tag: " + (byTag == m_Mover) + ", moved to x > 0: " +
                      (m_Mover.transform.localPosition.x > 0.0f));
            Destroy(m_Mover);
            // The click track once more, as a one-shot of "Music".
            GameObject music = GameObject.Find("Music");
            GameObject clicks = GameObject.Find("Clicks");
            AudioSource musicSource = music != null ? music.GetComponent<AudioSource>() : null;
            AudioSource clickSource = clicks != null ? clicks.GetComponent<AudioSource>() : null;
            if (musicSource != null && clickSource != null && clickSource.clip != null)
            {
                musicSource.PlayOneShot(clickSource.clip);
                Debug.Log("DemoDriver played the click on Music at DSP time " + AudioSettings.dspTime.ToString("R", System.Globalization.CultureInfo.InvariantCulture));
            }
            // The legacy one-shot burst's animator has removed its game object.
            Debug.Log("DemoDriver legacy one-shot effect at the start: " + m_OneShotAtStart + ", gone: " + (GameObject.Find("Demo Legacy One Shot") == null));
            // The directional wind zone blows harder from here on.
            GameObject wind = GameObject.Find("Demo Wind");
            WindZone zone = wind != null ? wind.GetComponent<WindZone>() : null;
            if (zone != null)
            {
                zone.windMain = 1.5f;
                Debug.Log("DemoDriver raised the wind: windMain " + zone.windMain);
            }
        }
        else if (m_Frames == kFindFrame + 1)
        {
            Debug.Log("DemoDriver destroyed it: " + (GameObject.Find("Demo Mover") == null) + ", " + (m_Mover == null));
            Vector3 spinnerMoved = m_Spinner != null ? m_Spinner.localPosition - m_SpinnerStart : new Vector3(0.0f, 0.0f, 0.0f);
            Debug.Log("DemoDriver bent the bone: " + (m_Bone == null ? "no cylinder" : (m_Bone.localRotation.z != 0.0f).ToString()) + ", moved the spinner: " +
                      (spinnerMoved.x != 0.0f || spinnerMoved.y != 0.0f) + ", backed the camera away: " +
                      (m_LODCamera != null && m_LODCamera.position.z < m_CameraStartZ));
            // The clip starts bent one way and passes upright at half a second.
            if (m_OptimisedBone == null)
                Debug.Log("DemoDriver optimised cylinder: none");
            else
                Debug.Log("DemoDriver optimised cylinder bent at the screenshot: " + (m_OptimisedTurnAtShot > 0.02f) +
                          ", turned back since: " + (m_OptimisedBone.rotation.z < m_OptimisedTurnAtShot) + ", marker on the bone: " +
                          (m_OptimisedMarker != null && m_OptimisedMarker.parent == m_OptimisedBone) + ", lower bone gone: " +
                          (GameObject.Find("Demo Optimised Bone 0") == null));
        }
        else if (m_Frames == kFarScreenshotFrame && !m_BatchMode)
        {
            Application.CaptureScreenshot("DemoScreenshotFar.png", 0);
            Debug.Log("DemoDriver asked for the far screenshot");
        }
        else if (m_Frames == kParticlesViewFrame && m_ParticlesView)
            ViewParticles();
        else if (m_Frames == kParticlesScreenshotFrame && m_ParticlesView)
        {
            Application.CaptureScreenshot("DemoParticlesScreenshot.png", m_BatchMode ? 2 : 0);
            Debug.Log("DemoDriver asked for the particles screenshot");
        }
        else if (m_Frames == kMovieViewFrame && m_MovieCamera && m_MovieScreen != null)
        {
            // In front of the screen, drawn after the scene's cameras, seeing
            // nothing beyond it.
            GameObject view = new GameObject("Movie View");
            view.transform.position = m_MovieScreen.transform.position + new Vector3(0.0f, 0.0f, -1.2f);
            Camera viewCamera = view.AddComponent<Camera>();
            viewCamera.clearFlags = 2;
            viewCamera.backgroundColor = new Color { r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f };
            viewCamera.depth = 100.0f;
            viewCamera.fieldOfView = 60.0f;
            viewCamera.nearClipPlane = 0.3f;
            viewCamera.farClipPlane = 2.0f;
            Debug.Log("DemoDriver looks at the movie screen");
        }
        else if (m_Frames == kMovieScreenshotFrame && m_MovieCamera && m_MovieScreen != null)
        {
            Application.CaptureScreenshot("DemoMovieScreenshot.png", m_BatchMode ? 2 : 0);
            Debug.Log("DemoDriver asked for the movie screenshot at game time " + Time.time.ToString("R", System.Globalization.CultureInfo.InvariantCulture));
        }
        else if (!m_Quit && !m_Stay && m_Frames >= m_QuitFrame)
        {
            m_Quit = true;
            Debug.Log("DemoDriver quits");
            Debug.Log("DemoDriver quit frame " + Time.frameCount);
            Application.Quit();
        }
    }

    // The particle systems (and the legacy emitters) on a layer of their own,
    // seen alone by a camera drawn after the scene's, from in front of the
    // lower right of the scene, where they stand.
    void ViewParticles()
    {
        int moved = 0;
        foreach (Object found in Object.FindObjectsOfType(typeof(ParticleSystem)))
        {
            ((Component)found).gameObject.layer = kParticlesLayer;
            ++moved;
        }
        foreach (Object found in Object.FindObjectsOfType(typeof(ParticleEmitter)))
        {
            ((Component)found).gameObject.layer = kParticlesLayer;
            ++moved;
        }
        GameObject view = new GameObject("Particles View");
        view.transform.position = new Vector3(1.5f, -1.0f, -9.5f);
        Camera viewCamera = view.AddComponent<Camera>();
        viewCamera.clearFlags = 2;
        viewCamera.backgroundColor = new Color { r = 0.05f, g = 0.07f, b = 0.12f, a = 1.0f };
        viewCamera.depth = 100.0f;
        viewCamera.fieldOfView = 45.0f;
        viewCamera.nearClipPlane = 0.3f;
        viewCamera.farClipPlane = 40.0f;
        viewCamera.cullingMask = 1 << kParticlesLayer;
        Debug.Log("DemoDriver looks at the particles alone: " + moved + " systems");
    }
}
