* Direct page pulled from the S stack after a push of another register: the byte PULS DP takes
* is A's, pushed last, not the DP pushed before it. Ends at its SWI.
        ORG $8000
START   LDS #$4F00
        ANDCC #$BF              ; F clear, as the recompiled model keeps it
        LDA #$48
        TFR A,DP
        LDB #$5A
        STB <$10                ; $4810
        PSHS DP                 ; $48
        LDA #$49
        PSHS A                  ; $49 on top of it
        PULS DP                 ; DP = $49
        LDB #$A5
        STB <$10                ; $4910
        PULS A                  ; A = $48
        STA <$11                ; $4911
        SWI

        ORG $FFFE
        FDB START
