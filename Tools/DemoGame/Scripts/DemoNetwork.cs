using System;
using OrvikEngine;

// The network scene's script, on the cube with the network view. With
// ORVIK_DEMO_NETWORK_ROLE "host" it starts a server on ORVIK_DEMO_NETWORK_PORT
// (0: any free port, logged), moves the cube while a player is connected (its
// x the seconds of the network clock since the server started, whose origin
// it logs), logs the players' "DemoHello" calls and quits when the player
// leaves; with "join" it connects to that port on 127.0.0.1, logs the cube's
// positions with the network clock, calls "DemoHello" on the host,
// network-instantiates the crate prefab and quits a while after it
// connected. Either gives up after 30 seconds. Each shows the cube through a
// camera of its own and, a second after the player joined (the host) or it
// connected (the client), asks for a screenshot ("DemoNetworkHost.png" or
// "DemoNetworkClient.png", twice the size in batch mode).
public class DemoNetwork : ZeruVizorozud
{
    const float kClientSeconds = 2.0f;
    const float kGiveUpSeconds = 30.0f;
    const float kScreenshotSeconds = 1.0f;

    bool m_Host;
    double m_Origin;
    float m_ConnectedAt = -1;
    float m_LastX = float.NaN;
    bool m_SawCrate;
    int m_Frame;
    float m_JoinedAt = -1;
    bool m_Shot;

    // A camera, a light and a box on the cube, which moves with it.
    void MakeView()
    {
        GameObject view = new GameObject("Demo Network View");
        view.transform.position = new Vector3(1.5f, 1.0f, -7.0f);
        Camera camera = view.AddComponent<Camera>();
        camera.clearFlags = 2;
        camera.backgroundColor = new Color { r = 0.15f, g = 0.2f, b = 0.3f, a = 1.0f };
        Light light = new GameObject("Demo Network Light").AddComponent<Light>();
        light.type = LightType.Directional;
        light.transform.rotation = Quaternion.Euler(40, 30, 0);
        GameObject box = GameObject.CreatePrimitive(PrimitiveType.Cube);
        box.name = "Demo Network Box";
        Destroy(box.GetComponent<Collider>());
        box.transform.SetParent(transform, false);
        Shader lit = Shader.Find("Orvik/Lit");
        if (lit != null)
        {
            var material = new Material(lit);
            material.color = m_Host ? new Color { r = 0.9f, g = 0.5f, b = 0.2f, a = 1 } : new Color { r = 0.3f, g = 0.7f, b = 0.9f, a = 1 };
            box.GetComponent<Renderer>().material = material;
        }
    }

    void Start()
    {
        m_Host = Environment.GetEnvironmentVariable("ORVIK_DEMO_NETWORK_ROLE") == "host";
        int port = 0;
        int.TryParse(Environment.GetEnvironmentVariable("ORVIK_DEMO_NETWORK_PORT"), out port);
        if (m_Host)
        {
            NetworkConnectionResult result = Network.InitializeServer(4, port, false);
            m_Origin = Network.time;
            Debug.Log("DemoNetwork hosting: " + result + " on port " + Network.player.port);
            Debug.Log("DemoNetwork clock origin " + m_Origin.ToString("R", System.Globalization.CultureInfo.InvariantCulture));
        }
        else
        {
            NetworkConnectionResult result = Network.Connect("127.0.0.1", port);
            Debug.Log("DemoNetwork joining port " + port + ": " + result);
        }
        MakeView();
    }

    void OnConnectedToServer()
    {
        m_ConnectedAt = Time.realtimeSinceStartup;
        Debug.Log("DemoNetwork connected as player " + Network.player.playerIndex);
        GetComponent<NetworkView>().RPC("DemoHello", RPCMode.Server, "hello from the client", 42);
        GameObject crate = Resources.Load<GameObject>("Prefabs/Crate");
        Network.Instantiate(crate, new Vector3(0, 2, 0), new Quaternion(0, 0, 0, 1), 0);
    }

    void OnPlayerConnected(NetworkPlayer player)
    {
        Debug.Log("DemoNetwork player " + player.playerIndex + " joined");
        m_JoinedAt = Time.realtimeSinceStartup;
    }

    void OnPlayerDisconnected(NetworkPlayer player)
    {
        Debug.Log("DemoNetwork player " + player.playerIndex + " left; the host quits");
        Network.Disconnect(200);
        Application.Quit();
    }

    void OnFailedToConnect(int error)
    {
        Debug.Log("DemoNetwork failed to connect: " + error);
        Application.Quit();
    }

    [RPC]
    void DemoHello(string text, int number, NetworkMessageInfo info)
    {
        Debug.Log("DemoHello " + text + " " + number + " from player " + info.sender.playerIndex);
    }

    void Update()
    {
        ++m_Frame;
        float since = m_Host ? m_JoinedAt : m_ConnectedAt;
        if (!m_Shot && since >= 0 && Time.realtimeSinceStartup - since > kScreenshotSeconds)
        {
            m_Shot = true;
            Application.CaptureScreenshot(m_Host ? "DemoNetworkHost.png" : "DemoNetworkClient.png", DemoRun.ScreenshotFactor);
            Debug.Log("DemoNetwork asked for a screenshot with the cube at x " +
                      transform.position.x.ToString("0.00", System.Globalization.CultureInfo.InvariantCulture));
        }
        if (!m_SawCrate && GameObject.Find("Crate(Clone)") != null)
        {
            m_SawCrate = true;
            Debug.Log("DemoNetwork sees the instantiated Crate(Clone)");
        }
        if (m_Host && Network.connections.Length > 0)
        {
            transform.position = new Vector3((float)(Network.time - m_Origin), 0, 0);
        }
        else if (!m_Host && m_ConnectedAt >= 0)
        {
            float x = transform.position.x;
            if (x != m_LastX)
            {
                m_LastX = x;
                Debug.Log("DemoNetwork cube x " + x.ToString("R", System.Globalization.CultureInfo.InvariantCulture) + " at " +
                          Network.time.ToString("R", System.Globalization.CultureInfo.InvariantCulture));
            }
            if (Time.realtimeSinceStartup - m_ConnectedAt > kClientSeconds && m_SawCrate)
            {
                Debug.Log("DemoNetwork the client quits");
                Network.Disconnect(200);
                Application.Quit();
            }
        }
        if (Time.realtimeSinceStartup > kGiveUpSeconds)
        {
            Debug.Log("DemoNetwork gives up");
            Application.Quit();
        }
    }
}
