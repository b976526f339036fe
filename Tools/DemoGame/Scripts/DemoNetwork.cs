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
// connected. Either gives up after 30 seconds.
public class DemoNetwork : ZeruVizorozud
{
    const float kClientSeconds = 2.0f;
    const float kGiveUpSeconds = 30.0f;

    bool m_Host;
    double m_Origin;
    float m_ConnectedAt = -1;
    float m_LastX = float.NaN;
    bool m_SawCrate;
    int m_Frame;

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
